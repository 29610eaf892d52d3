; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer of tamers2, made by scripts/windows-build with NSIS:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DDIST=<folder> -DOUTFILE=<exe>
;            -DFILES=<install list> -DUNFILES=<uninstall list> -DSIZE_KB=<size>
;            -DTOP=<source tree> tamers2.nsi
; The two lists name every file of the shipped folder, so the uninstaller
; removes exactly what was installed and nothing a user put beside it.
;
; For every user (Program Files, needs an administrator) or for the current
; user alone (no administrator rights), as the user chooses; silent with /S,
; the folder with /D=, the mode with /AllUsers or /CurrentUser. The
; uninstaller keeps the user's settings unless asked (a question, or
; /RemoveSettings when silent).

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
FunctionEnd

Function un.onInit
    SetRegView 64
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "tamers2"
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

Section "Uninstall"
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
