#pragma once

// The three roads of the page "Invia richiami", without widgets: SMS through the gateway, SMS
// as a batch file over FTP, e-mail over SMTP. Each road claims its recalls before sending
// them (dati_invio.h), so two operators sending at once never message one patient twice, and
// records each send as soon as it happened: a road stopped halfway (a failure, a killed
// program) leaves every send made before it recorded, and nothing else.
//
// The summary lines go to the caller through `Riga`; the boxes through ui::prompts().

#include "recalls/sms/sms.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPlainTextEdit;

namespace os {
class Transfer;
}

namespace core {
class TTabXForm;
}

namespace recalls {

// A selected recall, as the preview holds it.
struct TRichiamoDaInviare
{
    QString Id, NomeCliente, NumCell, Testo, Email;
    QDate DataRichiamo;
};

// The SMTP settings (read when the window opens) and the sender's (read at each send).
struct TImpostazioniEmail
{
    QString Server;
    int Porta = 25;
    QString Utente, Password;         // NomeAccount, Password
    QString UtenteAuth, PasswordAuth; // UserNameAuth, PasswordAuth (used when given)
    QString DescrAccount, Indirizzo, Oggetto;
    // The settings of the company.
    static TImpostazioniEmail Leggi(core::TTabXForm& contesto);
    // The sender's three, read again.
    void LeggiMittente(core::TTabXForm& contesto);
    QString Mittente() const;
    QString Url() const;
};

// How the batch road ended.
enum class TEsitoFileSMS { NonInviato, Inviato, DaVerificare };

struct TConteggiInvio
{
    int Inviati = 0, Falliti = 0, NonDefiniti = 0, Saltati = 0;
    int DaVerificare = 0; // left under way: the outcome is not known (among NonDefiniti)
};

class TInvioRichiami
{
public:
    TInvioRichiami(core::TTabXForm& contesto, std::function<void(const QString&)> riga);
    ~TInvioRichiami();

    // The gateway road: one SMS per recall with a number, each claimed, sent and recorded
    // (log row and state) in its own commit; a recall whose request got no answer stays under
    // way (dati_invio.h). The summary's closing lines are added.
    TConteggiInvio InviaSMSGateway(const TParametriSMS& parametri,
                                   const QList<TRichiamoDaInviare>& richiami);

    // The batch road: the claimed recalls written into "lista.xml", uploaded and acquired;
    // they are marked only when both the upload and the acquisition request succeeded. A
    // recall whose number is not an Italian mobile stays out of the file (the file puts the
    // configured prefix before every contact).
    // NonInviato after saying the failure, when the recalls surely did not reach the server
    // (no connection, the upload failed, the acquisition request never left or was refused:
    // they are to be sent again), or when nothing could be claimed; DaVerificare when the
    // acquisition request reached the server and its outcome is not known (no answer in time,
    // the connection closed, an answer that cannot be read): the recalls stay under way.
    TEsitoFileSMS InviaFileSMS(const QList<TRichiamoDaInviare>& richiami,
                               QPlainTextEdit* memoStato);

    // The e-mail road: one message per recall, each claimed and committed right after its
    // send; stops at the first failure after its error box (false). A message the server took
    // after DATA without confirming it (the reply lost) may have gone: its recall stays under
    // way; any other failure puts it back to be sent. ConnettiSMTP comes first:
    // false when the server could not be reached (warned); the connection stays open for
    // InviaEmail, which closes it.
    bool ConnettiSMTP(const TImpostazioniEmail& impostazioni);
    bool InviaEmail(TImpostazioniEmail impostazioni, const QList<TRichiamoDaInviare>& richiami,
                    int& inviate);

private:
    void Riga(const QString& testo)
    {
        if (riga_)
            riga_(testo);
    }
    core::TTabXForm& ctx_;
    std::function<void(const QString&)> riga_;
    std::unique_ptr<os::Transfer> smtp_;
};

// The batch file of the selected recalls: ISO-8859-1 as declared, every value escaped (a
// character outside the encoding as a character reference), each contact the mobile as
// LeggiNumeroSMS read it, without its country; ListaXml makes its text, and
// ScriviListaXml puts it in place whole, through the atomic writer. Throws core::ErroreUtente
// when the file cannot be written (the previous one then stays as it was).
void GeneraXml(core::TTabXForm& contesto, const QString& file,
               const QList<TRichiamoDaInviare>& richiami);
QByteArray ListaXml(core::TTabXForm& contesto, const QList<TRichiamoDaInviare>& richiami);
void ScriviListaXml(const QString& file, const QByteArray& testo);
// Text escaped for an XML element or attribute in ISO-8859-1.
QByteArray TestoXml(const QString& testo);

// "1.234" (thousands separators, no decimals).
QString Conteggio(int n);

} // namespace recalls
