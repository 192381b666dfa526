#pragma once

// A loopback SMS gateway for the tests: a tiny HTTP server on 127.0.0.1 that records every
// request and answers with the status, headers and body it is given (or never answers, to try
// a wait that runs out, streams a body without end, or writes raw bytes: no answer, no HTTP,
// half an answer). It runs in the test's own thread: the
// sender's wait keeps the events going.

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace test {

class GatewayDiProva : public QObject
{
public:
    struct Richiesta
    {
        QByteArray metodo, percorso, autorizzazione, corpo;
    };

    GatewayDiProva()
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { Leggi(s); });
            }
        });
    }

    QString Indirizzo() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    }

    int Stato = 200;
    QByteArray Risposta = R"({"id":"1"})";
    bool Muto = false;
    // Bodies answered in turn, before Risposta.
    QList<QByteArray> Risposte;
    // Answers nothing from this request on (1 = the first); 0 never.
    int MutoDalla = 0;
    QList<Richiesta> Richieste;
    // Called with every request read, before it is answered.
    std::function<void(const Richiesta&)> AllaRichiesta;
    // Header lines added to every answer ("Location: ...\r\n").
    QByteArray Intestazioni;
    // Answers a body that never ends (until the client goes away).
    bool SenzaFine = false;
    // Bytes written by the endless answers.
    qint64 ScrittiSenzaFine = 0;
    // With RispostaGrezza, `Grezza` is written as it is in place of the answer (nothing, a
    // line that is no HTTP, a status line and half a body), then the connection is closed, or
    // left open with GrezzaAperta (the client waits for the rest until its time runs out).
    bool RispostaGrezza = false;
    QByteArray Grezza;
    bool GrezzaAperta = false;

private:
    void Leggi(QTcpSocket* s)
    {
        QByteArray& b = buffer_[s];
        b += s->readAll();
        const int fineTesta = b.indexOf("\r\n\r\n");
        if (fineTesta < 0)
            return;
        Richiesta r;
        const QList<QByteArray> righe = b.left(fineTesta).split('\n');
        const QList<QByteArray> prima = righe.value(0).trimmed().split(' ');
        r.metodo = prima.value(0);
        r.percorso = prima.value(1);
        int lunghezza = 0;
        for (const QByteArray& riga : righe) {
            const int dp = riga.indexOf(':');
            const QByteArray nome = riga.left(dp).trimmed().toLower();
            if (nome == "content-length")
                lunghezza = riga.mid(dp + 1).trimmed().toInt();
            else if (nome == "authorization")
                r.autorizzazione = riga.mid(dp + 1).trimmed();
        }
        if (b.size() < fineTesta + 4 + lunghezza)
            return;
        r.corpo = b.mid(fineTesta + 4, lunghezza);
        Richieste << r;
        buffer_.remove(s);
        if (AllaRichiesta)
            AllaRichiesta(r);
        if (Muto || (MutoDalla > 0 && Richieste.size() >= MutoDalla))
            return;
        if (SenzaFine) {
            Flusso(s);
            return;
        }
        if (RispostaGrezza) {
            s->write(Grezza);
            s->flush();
            if (!GrezzaAperta)
                s->disconnectFromHost();
            return;
        }
        const QByteArray corpo = Risposte.isEmpty() ? Risposta : Risposte.takeFirst();
        s->write("HTTP/1.1 " + QByteArray::number(Stato) +
                 " X\r\nContent-Type: application/json\r\n" + Intestazioni + "Content-Length: " +
                 QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo);
        s->flush();
        s->disconnectFromHost();
    }

    // The status line, then the start of a JSON object and pieces of text as fast as the
    // client takes them.
    void Flusso(QTcpSocket* s)
    {
        s->write("HTTP/1.1 " + QByteArray::number(Stato) +
                 " X\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
                 "{\"id\":\"");
        const QByteArray pezzo(16 * 1024, 'x');
        connect(s, &QTcpSocket::bytesWritten, this, [this, s, pezzo] {
            if (s->state() != QAbstractSocket::ConnectedState || s->bytesToWrite() > 0)
                return;
            ScrittiSenzaFine += s->write(pezzo);
        });
        ScrittiSenzaFine += s->write(pezzo);
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffer_;
};

} // namespace test
