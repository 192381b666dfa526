/*
 * Completes day/month/year dates in an entry field and carries them to and from a data set column.
 * CompletaData works on the text after a key release, CompletaDataInUscita on what stands in the
 * field when it loses focus, and TEditData calls both from its Qt events. TDBEditData adds the
 * binding: Aggiorna takes the row's value to the field, Scrivi the field's text to the row. Scrivi
 * runs on editingFinished, which the base focusOutEvent emits, so the completion on leaving has to
 * come before that call.
 */
#include "core/ui/edit_data.h"

#include "core/datasets/edit_tabella.h"
#include "core/text/date_utente.h"
#include "platform/ui/prompts.h"

#include <QKeyEvent>

#include <algorithm>

namespace core {

namespace {

bool TastoDiModifica(int tasto)
{
    return tasto == 3 || tasto == 8 || tasto == 37 || tasto == 39 || tasto == 46;
}

bool Cifra(QChar c)
{
    // Narrower than QChar::isDigit, which accepts the digits of other scripts: NumeroDaCifre
    // subtracts '0' and needs a result from 0 to 9.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The number made of the digits of a text, in order, ignoring everything else; 0 when
// there are none.
int NumeroDaCifre(const QString& testo)
{
    // Both callers pass at most two characters, so the number stays within 99.
    int n = 0;
    for (const QChar c : testo) {
        if (Cifra(c))
            n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

bool DueCifre(const QString& testo)
{
    return testo.size() == 2 && Cifra(testo.at(0)) && Cifra(testo.at(1));
}

CompletamentoData Nuovo(const QString& testo)
{
    return {CompletamentoData::Testo, testo, static_cast<int>(testo.size()), 0};
}

} // namespace

CompletamentoData CompletaData(const QString& testo, int tasto)
{
    // Without this exit, Backspace over the slash of "14/" would leave "14", and the completion
    // would put the slash straight back.
    if (TastoDiModifica(tasto))
        return Nuovo(testo);

    // The length tells which part was just finished, because the completed steps leave 3, 6 and 10
    // characters: "14" gives "14/", then "14/03" gives "14/03/".
    switch (testo.size()) {
    case 2: {
        const int giorno = NumeroDaCifre(testo);
        if (giorno < 1 || giorno > 31)
            return {CompletamentoData::Errore1, testo, 0, static_cast<int>(testo.size())};
        // From 10 up both characters are digits and the text can stand; below 10 it is rebuilt
        // from the number, so "3/" loses its own slash before the new one is added.
        const QString gg = giorno < 10 ? QLatin1Char('0') + QString::number(giorno) : testo;
        return Nuovo(gg + QLatin1Char('/'));
    }
    case 5: {
        const int mese = NumeroDaCifre(testo.mid(3, 2));
        if (mese < 1 || mese > 12)
            return {CompletamentoData::Errore2, testo, 3, 3};
        const QString base =
            mese > 9 ? testo : testo.left(3) + QLatin1Char('0') + QString::number(mese);
        return Nuovo(base + QLatin1Char('/'));
    }
    case 8: {
        // Only two digits make a year: "-5" or "+5" would otherwise give 1995 or 2005.
        const QString aa = testo.mid(6, 2);
        if (!DueCifre(aa))
            return {CompletamentoData::Errore3, testo, 6, 3};
        const int anno = aa.toInt();
        if (anno == 19 || anno == 20)
            return Nuovo(testo); // the user is typing the year in full
        // The century turns at 50: 49 gives 2049, 50 gives 1950.
        return Nuovo(testo.left(6) + QString::number(anno >= 50 ? 1900 + anno : 2000 + anno));
    }
    default:
        return Nuovo(testo);
    }
}

QString CompletaDataInUscita(const QString& testo, const QDate& oggi)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return testo;
    QStringList parti = t.split(QLatin1Char('/'));
    // "14/" splits into "14" and an empty part. Only one empty part is dropped, so "14//" keeps an
    // empty month and is left as typed.
    if (parti.size() > 1 && parti.last().isEmpty())
        parti.removeLast();
    if (parti.isEmpty() || parti.size() > 3)
        return testo;
    for (qsizetype i = 0; i < parti.size(); ++i) {
        const QString& p = parti.at(i);
        const bool anno = i == 2;
        // all_of is true for an empty part, so the sizes are checked as well.
        if (!std::all_of(p.begin(), p.end(), Cifra) ||
            (anno ? p.size() != 2 && p.size() != 4 : p.isEmpty() || p.size() > 2))
            return testo;
    }
    const int giorno = parti.at(0).toInt();
    const int mese = parti.size() > 1 ? parti.at(1).toInt() : oggi.month();
    int anno = oggi.year();
    if (parti.size() > 2) {
        anno = parti.at(2).toInt();
        // Here 19 and 20 get their century too, since no more typing follows: "03/05/20" becomes
        // 2020.
        if (parti.at(2).size() == 2)
            anno += anno >= 50 ? 1900 : 2000;
    }
    const QDate d(anno, mese, giorno);
    // "31/2" passes the digit checks but is no date, so it comes back as typed.
    return d.isValid() ? TestoData(d) : testo;
}

int CodiceTasto(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Cancel:
        return 3;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

TEditData::TEditData(QWidget* parent) : TCampoTesto(parent) {}

void TEditData::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    // A held key sends repeated releases; only the real one completes the text.
    if (event->isAutoRepeat())
        return;
    const CompletamentoData c = CompletaData(text(), CodiceTasto(event->key()));
    if (c.esito != CompletamentoData::Testo) {
        setSelection(c.selInizio, c.selLunghezza);
        return;
    }
    // Only a completed text moves the caret to the end: after an arrow key or a correction
    // in the middle of the date the caret stays where the user put it.
    if (c.testo != text()) {
        setText(c.testo);
        setCursorPosition(static_cast<int>(c.testo.size()));
    }
}

void TEditData::focusOutEvent(QFocusEvent* event)
{
    const QString completa = CompletaDataInUscita(text(), QDate::currentDate());
    if (completa != text())
        setText(completa);
    QLineEdit::focusOutEvent(event);
}

TDBEditData::TDBEditData(QWidget* parent) : TEditData(parent)
{
    Collega(this, &QLineEdit::editingFinished, this, [this] { Scrivi(); });
}

void TDBEditData::setCampo(const QString& campo)
{
    m_campo = campo;
    Aggiorna();
}

void TDBEditData::setDataSet(TDataSetTabella* dataSet)
{
    // The data set is not owned: it must outlive the field or be replaced here by null.
    m_dataSet = dataSet;
    Aggiorna();
}

namespace {

QDate dataDi(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.canConvert<QDate>() && v.toDate().isValid())
        return v.toDate();
    return QDate::fromString(v.toString(), Qt::ISODate);
}

} // namespace

void TDBEditData::Aggiorna()
{
    // While a row is being edited or inserted its value is shown even if Fine() is true.
    const bool inScrittura =
        m_dataSet && (m_dataSet->StatoAttuale() == TDataSetTabella::Stato::Modifica ||
                      m_dataSet->StatoAttuale() == TDataSetTabella::Stato::Inserimento);
    if (!m_dataSet || !m_dataSet->Aperto() || m_dataSet->IndiceCampo(m_campo) < 0 ||
        (!inScrittura && m_dataSet->Fine())) {
        clear();
        return;
    }
    const QDate d = dataDi(m_dataSet->Valore(m_campo));
    setText(TestoData(d));
}

bool TDBEditData::Scrivi()
{
    if (!m_dataSet || !m_dataSet->Aperto() || m_dataSet->IndiceCampo(m_campo) < 0)
        return false;
    const QString t = text().trimmed();
    // Stays invalid for an emptied field, which equals what dataDi gives for a null column and is
    // written as a null QVariant.
    QDate nuova;
    if (!t.isEmpty()) {
        const DataLetta letta = LeggiData(t);
        if (!letta.ok()) {
            ui::prompts().warning(MessaggioData(t, letta.esito));
            return false;
        }
        nuova = letta.data;
    }
    if (m_dataSet->StatoAttuale() == TDataSetTabella::Stato::Consultazione) {
        if (m_dataSet->Fine() || dataDi(m_dataSet->Valore(m_campo)) == nuova)
            return true; // nothing changed: the row is not put into edit for nothing
        if (!m_dataSet->Modifica())
            return false;
    }
    m_dataSet->ImpostaValore(m_campo, nuova.isValid() ? QVariant(nuova) : QVariant());
    return true;
}

} // namespace core
