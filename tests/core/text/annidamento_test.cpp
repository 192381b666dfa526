// Documents from outside nested deeper than the readers accept: refused with a message by
// every reader of the core, before their recursive parts see them.

#include "core/lookup/copia_incolla.h"
#include "core/lookup/richiesta_qor.h"
#include "core/print/richiesta_stampa.h"
#include "core/text/annidamento.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace core;

namespace {

QString Annidato(int livelli, const QString& dentro = QStringLiteral("x"))
{
    return QStringLiteral("<a>").repeated(livelli) + dentro +
           QStringLiteral("</a>").repeated(livelli);
}

QString Dati(const char* nome)
{
    QFile f(QStringLiteral(VELMO_TEST_DATA "/profondi/") + QLatin1String(nome));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(Annidamento, UpToTheLimitIsReadBeyondItIsRefused)
{
    QString errore;
    EXPECT_TRUE(AnnidamentoXmlAmmesso(Annidato(kLivelliMassimi), errore));
    EXPECT_TRUE(errore.isEmpty());
    EXPECT_FALSE(AnnidamentoXmlAmmesso(Annidato(kLivelliMassimi + 1), errore));
    EXPECT_EQ(errore, QStringLiteral("il documento ha più di 64 livelli annidati e non viene "
                                     "letto"));
    // Siblings are not depth; a text that is no XML is left to its reader.
    EXPECT_TRUE(AnnidamentoXmlAmmesso(Annidato(1).repeated(1000), errore));
    EXPECT_TRUE(AnnidamentoXmlAmmesso(QStringLiteral("<a><b></a>"), errore));
    // Deep enough to end the host on its stack if it were descended into.
    EXPECT_FALSE(AnnidamentoXmlAmmesso(Annidato(100000), errore));
}

TEST(Annidamento, EveryReaderOfTheCoreRefusesADeepDocument)
{
    const QString ricerca = Dati("richiesta_ricerca.xml");
    const QString stampa = Dati("richiesta_stampa.xml");
    ASSERT_FALSE(ricerca.isEmpty());
    ASSERT_FALSE(stampa.isEmpty());
    const QString motivo = MessaggioAnnidamento();

    TRichiestaQor r;
    QString errore;
    EXPECT_FALSE(LeggiRichiestaQor(ricerca, r, errore));
    EXPECT_EQ(errore, motivo);
    // The same request at an ordinary depth is read.
    QString piana = ricerca;
    piana.replace(QStringLiteral("<a>"), QString()).replace(QStringLiteral("</a>"), QString());
    EXPECT_TRUE(LeggiRichiestaQor(piana, r, errore)) << errore.toStdString();
    EXPECT_EQ(r.NomeTabella, QStringLiteral("CLIENTI"));

    TRichiestaStampa s;
    errore.clear();
    EXPECT_FALSE(LeggiRichiestaStampa(stampa, s, errore));
    EXPECT_EQ(errore, motivo);

    // The copy and paste documents, held in a document tree.
    auto incolla = NewIncolla();
    EXPECT_FALSE(incolla.Leggi(QStringLiteral("<Incolla><TabellaMasterI>") + Annidato(100) +
                               QStringLiteral("</TabellaMasterI></Incolla>")));
    EXPECT_TRUE(incolla.Leggi(QStringLiteral("<Incolla><TabellaMasterI>") + Annidato(3) +
                              QStringLiteral("</TabellaMasterI></Incolla>")));
}

} // namespace
