#pragma once

// A loopback SMTP server for the tests: greets, offers AUTH LOGIN, takes the login, and records
// every message (sender, recipients, data). `RifiutaMessaggio` refuses the message of that
// number (1 = the first) after its data. It runs in the test's own thread: the sender's wait
// keeps the events going.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace test {

class SmtpDiProva : public QObject
{
public:
    struct Messaggio
    {
        QByteArray da;
        QList<QByteArray> a;
        QByteArray dati;
    };

    SmtpDiProva()
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                stati_[s] = {};
                s->write("220 prova ESMTP\r\n");
                connect(s, &QTcpSocket::readyRead, this, [this, s] { Leggi(s); });
            }
        });
    }

    int Porta() const { return server_.serverPort(); }

    int RifiutaMessaggio = 0;
    QList<Messaggio> Messaggi;
    QList<QByteArray> Accessi; // "utente:password" of every login
    QList<QByteArray> Comandi;

private:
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
                        s->write("554 Messaggio rifiutato\r\n");
                    } else {
                        Messaggi << st.corrente;
                        s->write("250 OK\r\n");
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
                s->write("334 UGFzc3dvcmQ6\r\n");
                continue;
            }
            if (st.login == 2) {
                Accessi << st.utente + ':' + QByteArray::fromBase64(riga);
                st.login = 0;
                s->write("235 Autenticato\r\n");
                continue;
            }
            Comandi << riga;
            const QByteArray cmd = riga.left(4).toUpper();
            if (cmd == "EHLO")
                s->write("250-prova\r\n250 AUTH LOGIN\r\n");
            else if (cmd == "HELO")
                s->write("250 prova\r\n");
            else if (riga.toUpper().startsWith("AUTH LOGIN")) {
                st.login = 1;
                s->write("334 VXNlcm5hbWU6\r\n");
            } else if (cmd == "MAIL") {
                st.corrente.da = riga.mid(riga.indexOf(':') + 1).trimmed();
                s->write("250 OK\r\n");
            } else if (cmd == "RCPT") {
                st.corrente.a << riga.mid(riga.indexOf(':') + 1).trimmed();
                s->write("250 OK\r\n");
            } else if (cmd == "DATA") {
                st.dati = true;
                s->write("354 Avanti\r\n");
            } else if (cmd == "QUIT") {
                s->write("221 Ciao\r\n");
                s->disconnectFromHost();
            } else {
                s->write("250 OK\r\n");
            }
        }
    }

    QTcpServer server_;
    QHash<QTcpSocket*, Stato> stati_;
    int ricevuti_ = 0;
};

} // namespace test
