; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer of tamers2, made by scripts/windows-build with NSIS:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DDIST=<folder> -DOUTFILE=<exe>
;            -DFILES=<install list> -DUNFILES=<uninstall list> -DSIZE_KB=<size>
;            -DTOP=<source tree> -DCOLLECT_CONF=<example, CR LF> tamers2.nsi
; The two lists name every file of the shipped folder, so the uninstaller
; removes exactly what was installed and nothing a user put beside it.
;
; For every user (Program Files, needs an administrator) or for the current
; user alone (no administrator rights), as the user chooses; silent with /S,
; the folder with /D=, the mode with /AllUsers or /CurrentUser. The
; uninstaller keeps the user's settings unless asked (a question, or
; /RemoveSettings when silent).
;
; Offered, off unless chosen (/Collect when silent): reading the instruments
; in the background, a task of the Task Scheduler that starts
; "tamers2ctl collect" with the installing user's configuration whenever that
; user logs on; the uninstaller removes the task, the configuration stays.

; A 64-bit installer for a 64-bit program: it runs where the program runs.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!define APP_NAME "Тамерс2 - Конфигуратор"
!define APP_FOLDER "Тамерс2"
!define PUBLISHER "tamers2 maintainers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\tamers2"
; Where QSettings keeps the window's settings on Windows.
!define SETTINGS_KEY "Software\tamers2"
; The background collector: its task, and the shortcut that stands in for it
; where the Task Scheduler refuses the task.
!define COLLECT_TASK "tamers2-collect"
!define COLLECT_LINK "Тамерс2 - чтение приборов в фоне.lnk"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
BrandingText "${APP_NAME} ${VERSION}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "tamers2"
; A second run (an update) or the uninstaller finds the mode and the folder
; of the installation that is there.
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include x64.nsh

!define MUI_ICON "${TOP}/data/tamers2.ico"
!define MUI_UNICON "${TOP}/data/tamers2.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\tamers2.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${DIST}/LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка ${APP_NAME}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "GPL-3.0-or-later"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "Программа работает только в 64-разрядной Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    !insertmacro MULTIUSER_INIT
    Call selectCollectFromCommandLine
FunctionEnd

Function un.onInit
    SetRegView 64
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

; A collector running from an earlier installation holds its program file.
!macro EndCollector
    nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /End /TN "${COLLECT_TASK}"'
    Pop $0
!macroend

Section "Тамерс2 - Конфигуратор и командная строка" SecMain
    SectionIn RO
    !insertmacro EndCollector
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; $SMPROGRAMS is the current user's or everyone's, as MultiUser set it.
    CreateDirectory "$SMPROGRAMS\${APP_FOLDER}"
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${APP_FOLDER}\${APP_NAME}.lnk" "$INSTDIR\tamers2.exe" "" "$INSTDIR\tamers2.exe" 0
    ; A console in the installed folder, where tamers2ctl is at hand.
    CreateShortcut "$SMPROGRAMS\${APP_FOLDER}\Тамерс2 - командная строка.lnk" "$SYSDIR\cmd.exe" \
        '/k tamers2ctl.exe --version' "$INSTDIR\tamers2ctl.exe" 0

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tamers2.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The task runs as the installing user, with that user's configuration and
; history (the window's), whichever mode the installation has; in XML, since
; a task made by "schtasks /SC ONLOGON" is stopped after 72 hours.
Section /o "Читать измерения приборов в фоне (при входе в Windows)" SecCollect
    SetShellVarContext current
    StrCpy $R0 "$APPDATA\tamers2\tamers2"
    CreateDirectory "$R0"
    ; An example that reads nothing until an instrument is named in it; a
    ; configuration already there is the user's and stays.
    ${IfNot} ${FileExists} "$R0\collect.conf"
        SetOutPath "$R0"
        File "/oname=collect.conf" "${COLLECT_CONF}"
    ${EndIf}
    SetOutPath "$INSTDIR"
    ReadEnvStr $R1 USERNAME
    ReadEnvStr $R2 USERDOMAIN
    ${If} $R2 != ""
        StrCpy $R1 "$R2\$R1"
    ${EndIf}
    InitPluginsDir
    FileOpen $R3 "$PLUGINSDIR\collect-task.xml" w
    FileWriteWord $R3 0xFEFF
    FileWriteUTF16LE $R3 '<?xml version="1.0" encoding="UTF-16"?>$\r$\n'
    FileWriteUTF16LE $R3 '<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">$\r$\n'
    FileWriteUTF16LE $R3 '  <RegistrationInfo><Description>${APP_NAME}: tamers2ctl collect</Description></RegistrationInfo>$\r$\n'
    FileWriteUTF16LE $R3 '  <Triggers><LogonTrigger><Enabled>true</Enabled><UserId>$R1</UserId></LogonTrigger></Triggers>$\r$\n'
    FileWriteUTF16LE $R3 '  <Principals><Principal id="Author"><LogonType>InteractiveToken</LogonType>'
    FileWriteUTF16LE $R3 '<RunLevel>LeastPrivilege</RunLevel></Principal></Principals>$\r$\n'
    FileWriteUTF16LE $R3 '  <Settings><MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>'
    FileWriteUTF16LE $R3 '<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>'
    FileWriteUTF16LE $R3 '<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>'
    FileWriteUTF16LE $R3 '<ExecutionTimeLimit>PT0S</ExecutionTimeLimit><Enabled>true</Enabled></Settings>$\r$\n'
    FileWriteUTF16LE $R3 '  <Actions Context="Author"><Exec><Command>$INSTDIR\tamers2ctl.exe</Command>'
    FileWriteUTF16LE $R3 '<Arguments>collect --config "$R0\collect.conf"</Arguments>'
    FileWriteUTF16LE $R3 '<WorkingDirectory>$R0</WorkingDirectory></Exec></Actions>$\r$\n'
    FileWriteUTF16LE $R3 '</Task>$\r$\n'
    FileClose $R3
    nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Create /F /TN "${COLLECT_TASK}" /XML "$PLUGINSDIR\collect-task.xml"'
    Pop $R4
    ${If} $R4 != 0
        ; Refused (a policy, a path XML cannot hold): the user's Startup
        ; folder starts the same command at logon.
        DetailPrint "schtasks: $R4; the collector starts from the Startup folder instead"
        CreateShortcut "$SMSTARTUP\${COLLECT_LINK}" "$INSTDIR\tamers2ctl.exe" \
            'collect --config "$R0\collect.conf"' "$INSTDIR\tamers2ctl.exe" 0 SW_SHOWMINIMIZED
    ${EndIf}
    ${If} $MultiUser.InstallMode == "AllUsers"
        SetShellVarContext all
    ${EndIf}
SectionEnd

LangString DESC_SecMain ${LANG_RUSSIAN} "Окно конфигуратора и программа командной строки tamers2ctl."
LangString DESC_SecCollect ${LANG_RUSSIAN} "При каждом входе в Windows запускать tamers2ctl collect: приборы, \
названные в %APPDATA%\tamers2\tamers2\collect.conf, читаются по расписанию, новые измерения попадают в историю."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} $(DESC_SecMain)
    !insertmacro MUI_DESCRIPTION_TEXT ${SecCollect} $(DESC_SecCollect)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; /Collect chooses the background task for a silent installation.
Function selectCollectFromCommandLine
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/Collect" $R1
    ${IfNot} ${Errors}
        SectionSetFlags ${SecCollect} ${SF_SELECTED}
    ${EndIf}
FunctionEnd

Section "Uninstall"
    ; The collector first: a running one holds tamers2ctl.exe. Its
    ; configuration and history are the user's and stay.
    !insertmacro EndCollector
    nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Delete /F /TN "${COLLECT_TASK}"'
    Pop $0
    SetShellVarContext current
    Delete "$SMSTARTUP\${COLLECT_LINK}"
    ${If} $MultiUser.InstallMode == "AllUsers"
        SetShellVarContext all
    ${EndIf}
    Delete "$SMPROGRAMS\${APP_FOLDER}\${APP_NAME}.lnk"
    Delete "$SMPROGRAMS\${APP_FOLDER}\Тамерс2 - командная строка.lnk"
    RMDir "$SMPROGRAMS\${APP_FOLDER}"

    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    ; Only if empty: whatever a user put there stays.
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"

    ; The settings are the user's: removed only when asked.
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/RemoveSettings" $R1
    ${IfNot} ${Errors}
        DeleteRegKey HKCU "${SETTINGS_KEY}"
    ${ElseIfNot} ${Silent}
        MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
            "Удалить также настройки программы?" IDNO keep
        DeleteRegKey HKCU "${SETTINGS_KEY}"
        keep:
    ${EndIf}
SectionEnd
