// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/server/HistoryFailureText.h"

#include <QDir>

#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "history/core/HistoryLocation.h"
#include "history/server/PasswordFile.h"

namespace tamers2 {

namespace {

// Words a failure for a person, through two parallel pairs of switches: Text() entries for the
// window, English literals for the tool. Both public functions first ask location.isServer(); a
// server goes to a helper here with location.text(), a file is worded in the public function with
// its path. The switches have no default label, so a compiler that warns of unhandled enumerators
// can point at each one when a kind is added. A failure of None gives an empty string on all four
// paths. No state is kept between calls, so their order does not matter.
QString serverDetail(HistoryFailure failure, const QString &address)
{
    switch (failure) {
    case HistoryFailure::None:
        return QString();
    case HistoryFailure::DriverMissing:
        return Text(TextId::HistoryServerDriverMissing);
    case HistoryFailure::Unreachable:
        return Text(TextId::HistoryServerUnreachable).arg(address);
    case HistoryFailure::LoginRefused:
        return Text(TextId::HistoryServerLoginRefused).arg(address);
    // Both kinds come down to missing rights on a server, so they share one text; serverSentence
    // pairs them the same way.
    case HistoryFailure::NotPermitted:
    case HistoryFailure::ReadOnly:
        return Text(TextId::HistoryServerNotPermitted).arg(address);
    case HistoryFailure::TlsUnavailable:
        return Text(TextId::HistoryServerTlsUnavailable).arg(address);
    case HistoryFailure::NoAnswer:
        return Text(TextId::HistoryServerNoAnswer).arg(address);
    case HistoryFailure::CertificateNotForHost:
        return Text(TextId::HistoryServerCertificateNotForHost).arg(address);
    case HistoryFailure::RootCertificateMissing:
        // The two-argument arg() fills both markers in one pass. With chained calls, an address
        // holding %1F would offer the lower marker %1 to the second call, and the path would land
        // inside the address.
        return Text(TextId::HistoryServerRootCertificateMissing).arg(address, RootCertificatePath());
    case HistoryFailure::CertificateUntrusted:
        return Text(TextId::HistoryServerCertificateUntrusted).arg(address, RootCertificatePath());
    case HistoryFailure::PasswordFileIgnored:
        // The trouble is in a file on this computer, so its path is named and the address left
        // out. The path is asked for at each call, since an environment variable can move it.
        return Text(TextId::HistoryServerPasswordFileIgnored).arg(PasswordFilePath());
    case HistoryFailure::Locked:
        return Text(TextId::HistoryServerLocked).arg(address);
    case HistoryFailure::DiskFull:
        return Text(TextId::HistoryServerDiskFull).arg(address);
    case HistoryFailure::TooNew:
        return Text(TextId::HistoryServerTooNew).arg(address);
    // These kinds have no server wording of their own and fall back to the general one. They are
    // listed by name to keep the switch free of a default.
    case HistoryFailure::CannotCreate:
    case HistoryFailure::Damaged:
    case HistoryFailure::NotHistory:
    case HistoryFailure::Failed:
        return Text(TextId::HistoryServerFailed).arg(address);
    }
    // Every case returns, so only a value without a case gets here; it is worded as a general
    // failure rather than left without a text.
    return Text(TextId::HistoryServerFailed).arg(address);
}

// Groups the kinds just as serverDetail does. A kind added to one has to be added to the other, or
// the window and the tool will tell different stories.
QString serverSentence(HistoryFailure failure, const QString &address)
{
    const QString shown = QuoteInput(address);
    switch (failure) {
    case HistoryFailure::None:
        return QString();
    case HistoryFailure::DriverMissing:
        // There is no marker in this text, hence no arg(): QString::arg() prints a warning at run
        // time when it finds nothing to replace.
        return QStringLiteral("the history server needs Qt's PostgreSQL driver (Debian: libqt6sql6-psql)");
    case HistoryFailure::Unreachable:
        return QStringLiteral("the history server %1 cannot be reached (down, restarting, or a wrong address)")
            .arg(shown);
    case HistoryFailure::LoginRefused:
        return QStringLiteral("the history server %1 refused the login: check the user, the database and the "
                              "password in the password file (~/.pgpass or PGPASSFILE)")
            .arg(shown);
    case HistoryFailure::NotPermitted:
    case HistoryFailure::ReadOnly:
        return QStringLiteral("the login lacks the rights on the history's tables at %1; ask the server's "
                              "administrator")
            .arg(shown);
    case HistoryFailure::TlsUnavailable:
        return QStringLiteral("the history server %1 offers no TLS, which its sslmode requires").arg(shown);
    case HistoryFailure::NoAnswer:
        return QStringLiteral("the history server %1 does not answer: it took the connection but sent no reply "
                              "in time (stopped or overloaded)")
            .arg(shown);
    case HistoryFailure::CertificateNotForHost:
        return QStringLiteral("the server's certificate is not for this host: %1 presents a certificate for "
                              "another name; give the server's name as its certificate holds it")
            .arg(shown);
    case HistoryFailure::RootCertificateMissing:
        return QStringLiteral("the server's certificate is not trusted: %1 is to be verified, and there is no CA "
                              "certificate file %2 (put the lab's CA certificate there)")
            .arg(shown, QuoteInput(RootCertificatePath()));
    case HistoryFailure::CertificateUntrusted:
        // Markers go by number, not by place: %2, the certificate file, stands first in the
        // sentence, yet the arguments keep the order of the case above, address and then path.
        return QStringLiteral("the server's certificate is not trusted: the CA certificate file %2 does not vouch "
                              "for the certificate of %1")
            .arg(shown, QuoteInput(RootCertificatePath()));
    case HistoryFailure::PasswordFileIgnored:
        // A single arg() replaces every occurrence of its marker, so the path appears both in the
        // statement and in the chmod command.
        return QStringLiteral("the password file %1 is ignored: its mode must be 0600 (chmod 600 %1)")
            .arg(QuoteInput(PasswordFilePath()));
    case HistoryFailure::Locked:
        return QStringLiteral("the history server %1 is busy with a push from another computer; try again later")
            .arg(shown);
    case HistoryFailure::DiskFull:
        return QStringLiteral("the history server %1 has no room left").arg(shown);
    case HistoryFailure::TooNew:
        return QStringLiteral("the history on the server %1 was written by a newer version of the program").arg(shown);
    case HistoryFailure::CannotCreate:
    case HistoryFailure::Damaged:
    case HistoryFailure::NotHistory:
    case HistoryFailure::Failed:
        return QStringLiteral("the history server %1 failed").arg(shown);
    }
    return QStringLiteral("the history server %1 failed").arg(shown);
}

} // namespace

// The file wording below is reached only when the location is not a server; location.file() is not
// asked for otherwise.
QString HistoryFailureDetail(HistoryFailure failure, const HistoryLocation &location)
{
    if (location.isServer())
        return serverDetail(failure, location.text());
    // On Windows this turns C:/lab/history.db into C:\lab\history.db; elsewhere the path stays as
    // it is.
    const QString shown = QDir::toNativeSeparators(location.file());
    switch (failure) {
    case HistoryFailure::None:
        return QString();
    case HistoryFailure::DriverMissing:
        return Text(TextId::HistoryDriverMissing);
    case HistoryFailure::CannotCreate:
        return Text(TextId::HistoryCannotCreate).arg(shown);
    case HistoryFailure::Damaged:
        return Text(TextId::HistoryDamaged).arg(shown);
    case HistoryFailure::Locked:
        return Text(TextId::HistoryLocked).arg(shown);
    case HistoryFailure::DiskFull:
        return Text(TextId::HistoryDiskFull).arg(shown);
    // The same pair as on the server side, but with a different meaning for the reader: here the
    // file can be read and not written.
    case HistoryFailure::ReadOnly:
    case HistoryFailure::NotPermitted:
        return Text(TextId::HistoryReadOnly).arg(shown);
    case HistoryFailure::TooNew:
        return Text(TextId::HistoryTooNew).arg(shown);
    case HistoryFailure::NotHistory:
        return Text(TextId::HistoryNotHistory).arg(shown);
    // Apart from Failed, these kinds speak of a connection, a login, a certificate or the password
    // file. Should one arrive with a file location, the reader still gets a general text naming
    // the file.
    case HistoryFailure::Failed:
    case HistoryFailure::Unreachable:
    case HistoryFailure::LoginRefused:
    case HistoryFailure::TlsUnavailable:
    case HistoryFailure::NoAnswer:
    case HistoryFailure::CertificateNotForHost:
    case HistoryFailure::RootCertificateMissing:
    case HistoryFailure::CertificateUntrusted:
    case HistoryFailure::PasswordFileIgnored:
        return Text(TextId::HistoryFailed).arg(shown);
    }
    return Text(TextId::HistoryFailed).arg(shown);
}

// The English counterpart of HistoryFailureDetail, with the same branches and the same grouping of
// kinds; here the path and the address are passed through QuoteInput.
QString HistoryFailureSentence(HistoryFailure failure, const HistoryLocation &location)
{
    if (location.isServer())
        return serverSentence(failure, location.text());
    // Separators are converted before quoting, so that QuoteInput works on the path exactly as it
    // will be shown.
    const QString shown = QuoteInput(QDir::toNativeSeparators(location.file()));
    switch (failure) {
    case HistoryFailure::None:
        return QString();
    case HistoryFailure::DriverMissing:
        return QStringLiteral("the measurement history needs Qt's SQLite driver (Debian: libqt6sql6-sqlite)");
    case HistoryFailure::CannotCreate:
        return QStringLiteral("cannot open or create the history file %1: its folder is missing or not writable")
            .arg(shown);
    case HistoryFailure::Damaged:
        return QStringLiteral("the history file %1 is damaged; it was left as it is (history new starts a new "
                              "one and keeps the old one beside it)")
            .arg(shown);
    case HistoryFailure::Locked:
        return QStringLiteral("the history file %1 is held by another program; try again later").arg(shown);
    case HistoryFailure::DiskFull:
        return QStringLiteral("no room on the disk for the history file %1").arg(shown);
    case HistoryFailure::ReadOnly:
    case HistoryFailure::NotPermitted:
        return QStringLiteral("the history file %1 may only be read").arg(shown);
    case HistoryFailure::TooNew:
        return QStringLiteral("the history file %1 was written by a newer version of the program").arg(shown);
    case HistoryFailure::NotHistory:
        return QStringLiteral("%1 is not a measurement history of this program but another program's database; it "
                              "was left as it is (give another file with --history)")
            .arg(shown);
    // Listed one by one for the same reason as in HistoryFailureDetail: a new kind then stands out
    // as unhandled instead of slipping into a default.
    case HistoryFailure::Failed:
    case HistoryFailure::Unreachable:
    case HistoryFailure::LoginRefused:
    case HistoryFailure::TlsUnavailable:
    case HistoryFailure::NoAnswer:
    case HistoryFailure::CertificateNotForHost:
    case HistoryFailure::RootCertificateMissing:
    case HistoryFailure::CertificateUntrusted:
    case HistoryFailure::PasswordFileIgnored:
        return QStringLiteral("the history file %1 failed").arg(shown);
    }
    return QStringLiteral("the history file %1 failed").arg(shown);
}

} // namespace tamers2
