#pragma once

// TNimWebForm: the transfer of the batch file of the SMS: an FTP connection that uploads files
// into a remote folder and the request of a page of the remote web server, over the one
// network transfer of the system (platform/os/transfer). Each operation writes its status lines
// into the memo given to it (the memo becomes the current one), and says its failures to the
// user with the messages below. It lives for one send:
//
//   TNimWebForm w; w.Imposta(user, password, http host, ftp host, passive);
//   if (w.Connetti(memo)) { w.CambiaDir(folder, memo); w.InviaFiles(local, "Lista.xml", memo); }
//   w.Disconnetti(memo); w.EseguiPhp(page);
//
// Every command sent on the FTP connection is added to the memo, the password as
// "PASS ********". Connecting is watched: a server that does not answer within 15 seconds is
// given up with "Il server Internet non risponde...".

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QPlainTextEdit;

namespace os {
class Transfer;
}

namespace recalls {

class TNimWebForm : public QObject
{
    Q_OBJECT
public:
    static constexpr int kAttesaWatchdog = 15; // seconds

    explicit TNimWebForm(QObject* owner = nullptr);
    ~TNimWebForm() override;

    void Imposta(const QString& utente, const QString& password, const QString& hostHttp,
                 const QString& hostFtp, bool passivo);

    bool Connetti(QPlainTextEdit* memo);
    // False with the line "ChangeDir failed" when the folder cannot be entered.
    bool CambiaDir(const QString& cartella, QPlainTextEdit* memo);
    bool CreaDir(const QString& cartella, QPlainTextEdit* memo);
    void EliminaDir(const QString& cartella);
    void EliminaFile(const QString& nome);
    void EliminaTuttiFile();
    // True when the current remote folder holds no file.
    bool VerificaPresenzaFile();
    // Uploads every file of `cartella` whose name matches `maschera` (case ignored) into the
    // current remote folder; false when a file could not be sent or none matched.
    bool InviaFiles(const QString& cartella, const QString& maschera, QPlainTextEdit* memo);
    void Disconnetti(QPlainTextEdit* memo);
    // An HTTP GET of `pagina` (host and path, without the scheme); false on any failure,
    // `errore` telling why.
    bool EseguiPhp(const QString& pagina, QString* errore = nullptr);
    // The same GET with the body written into `file`.
    bool ScaricaPhp(const QString& file, const QString& pagina, QPlainTextEdit* memo);

    bool Connesso() const { return connesso_; }
    // The last failure of an operation (libcurl's or the server's words).
    QString UltimoErrore() const { return errore_; }
    // The last failure of the page request in the user's words.
    QString UltimoMotivo() const { return motivo_; }
    // Whether the last page request failed after it reached the server, which may have acted
    // on it (no answer in time, the connection closed, an answer that cannot be read): only a
    // request that never left or that the server refused is surely without effect.
    bool UltimaRichiestaIncerta() const { return incerta_; }

private:
    void Riga(const QString& testo);
    QString Url(const QString& percorso) const;
    QString Pagina(const QString& pagina) const;

    std::unique_ptr<os::Transfer> t_;
    QPointer<QPlainTextEdit> memo_;
    QString utente_, password_, hostHttp_, hostFtp_;
    QString cartella_; // the current remote folder, relative to the login folder
    bool connesso_ = false;
    QString errore_;
    QString motivo_;
    bool incerta_ = false;
};

} // namespace recalls
