#pragma once

// A loopback SMTP server for the tests: greets, offers AUTH LOGIN, takes the login, and records
// every message (sender, recipients, data). `RifiutaMessaggio` refuses the message of that
// number (1 = the first) after its data; `TaceDopoMessaggio` takes it and hangs up without
// the reply. It runs in a thread of its own, or with
// `Filo::DelTest` on the events of the test's own thread (the sender's). Read what it recorded
// once the send is over.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <memory>

namespace test {

class SmtpDiProva : public QThread
{
public:
    struct Messaggio
    {
        QByteArray da;
        QList<QByteArray> a;
        QByteArray dati;
    };

    enum class Filo { Proprio, DelTest };
    explicit SmtpDiProva(Filo filo = Filo::Proprio)
    {
        if (filo == Filo::DelTest) {
            server_ = std::make_unique<QTcpServer>();
            Ascolta(*server_);
            return;
        }
        start();
        while (porta_ == 0)
            QThread::msleep(5);
    }
    ~SmtpDiProva() override
    {
        quit();
        wait();
    }

    int Porta() const { return porta_; }

    std::atomic<int> RifiutaMessaggio = 0;
    // Takes the message of that number (1 = the first) and closes the connection without the
    // reply to its end: the sender cannot know it was taken.
    std::atomic<int> TaceDopoMessaggio = 0;
    QList<Messaggio> Messaggi;
    QList<QByteArray> Accessi; // "utente:password" of every login
    QList<QByteArray> Comandi;

protected:
    void run() override
    {
        QTcpServer server;
        Ascolta(server);
        exec();
    }

private:
    void Ascolta(QTcpServer& server)
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                stati_[s] = {};
                Scrivi(s, "220 prova ESMTP\r\n");
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Leggi(s); });
            }
        });
        porta_ = server.serverPort();
    }

    static void Scrivi(QTcpSocket* s, const QByteArray& risposta)
    {
        s->write(risposta);
        s->flush();
    }

    struct Stato
    {
        QByteArray buffer;
        int login = 0; // 1 waiting for the user, 2 for the password
        QByteArray utente;
        bool dati = false;
        Messaggio corrente;
    };

    void Leggi(QTcpSocket* s)
    {
        Stato& st = stati_[s];
        st.buffer += s->readAll();
        for (;;) {
            const int fine = st.buffer.indexOf("\r\n");
            if (fine < 0)
                return;
            const QByteArray riga = st.buffer.left(fine);
            st.buffer.remove(0, fine + 2);
            if (st.dati) {
                if (riga == ".") {
                    st.dati = false;
                    const int numero = ++ricevuti_;
                    if (numero == RifiutaMessaggio) {
                        Scrivi(s, "554 Messaggio rifiutato\r\n");
                    } else if (numero == TaceDopoMessaggio) {
                        Messaggi << st.corrente;
                        s->abort();
                        return;
                    } else {
                        Messaggi << st.corrente;
                        Scrivi(s, "250 OK\r\n");
                    }
                    st.corrente = {};
                } else {
                    st.corrente.dati += (riga.startsWith("..") ? riga.mid(1) : riga) + "\r\n";
                }
                continue;
            }
            if (st.login == 1) {
                st.utente = QByteArray::fromBase64(riga);
                st.login = 2;
                Scrivi(s, "334 UGFzc3dvcmQ6\r\n");
                continue;
            }
            if (st.login == 2) {
                Accessi << st.utente + ':' + QByteArray::fromBase64(riga);
                st.login = 0;
                Scrivi(s, "235 Autenticato\r\n");
                continue;
            }
            Comandi << riga;
            const QByteArray cmd = riga.left(4).toUpper();
            if (cmd == "EHLO")
                Scrivi(s, "250-prova\r\n250 AUTH LOGIN\r\n");
            else if (cmd == "HELO")
                Scrivi(s, "250 prova\r\n");
            else if (riga.toUpper().startsWith("AUTH LOGIN")) {
                st.login = 1;
                Scrivi(s, "334 VXNlcm5hbWU6\r\n");
            } else if (cmd == "MAIL") {
                st.corrente.da = riga.mid(riga.indexOf(':') + 1).trimmed();
                Scrivi(s, "250 OK\r\n");
            } else if (cmd == "RCPT") {
                st.corrente.a << riga.mid(riga.indexOf(':') + 1).trimmed();
                Scrivi(s, "250 OK\r\n");
            } else if (cmd == "DATA") {
                st.dati = true;
                Scrivi(s, "354 Avanti\r\n");
            } else if (cmd == "QUIT") {
                Scrivi(s, "221 Ciao\r\n");
                s->disconnectFromHost();
            } else {
                Scrivi(s, "250 OK\r\n");
            }
        }
    }

    std::unique_ptr<QTcpServer> server_; // with Filo::DelTest
    std::atomic<int> porta_ = 0;
    QHash<QTcpSocket*, Stato> stati_;
    int ricevuti_ = 0;
};

} // namespace test
