/*
 * Streams through an XML text with one depth counter and gives up at the first element past the
 * limit, leaving the rest unread.
 */
#include "core/text/annidamento.h"

#include <QXmlStreamReader>

namespace core {

QString MessaggioAnnidamento()
{
    return QStringLiteral("il documento ha più di %1 livelli annidati e non viene letto")
        .arg(kLivelliMassimi);
}

bool AnnidamentoXmlAmmesso(const QString& testo, QString& errore)
{
    QXmlStreamReader x(testo);
    int livello = 0;
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::StartElement:
            // The root element makes this 1, so depth 64 passes and the 65th open element is
            // refused.
            if (++livello > kLivelliMassimi) {
                errore = MessaggioAnnidamento();
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --livello;
            break;
        case QXmlStreamReader::Invalid:
            return true;
        default:
            break;
        }
    }
    return true;
}

} // namespace core
