/*
 * Lets the user choose fields, kind and texts for a chart of a query answer, and shows it in a
 * preview window. Showing a chart writes the rows to the GRAFTMP work table, reads them back,
 * groups them into series and draws them in the form tied to the template name. The dialog has two
 * layouts, the normal one and one for picking extra value fields. Having extra fields decides
 * which group of kinds is enabled, and that enabled state is later read as the choice between one
 * series and several.
 */
#include "query/grafici/grafico_form.h"

#include "core/archivio/tipi_campo.h"
#include "core/errori/errore_utente.h"
#include "core/files/tabelle_locali.h"
#include "core/ui/viste.h"
#include "core/ui/widget_nominati.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QHorizontalPercentBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

namespace query {

namespace {

// How a template draws its series.
enum class Forma { Barre, Pila, Percentuali, Linee, Area, Torta, TorteFisse, TorteProporzionali };

// One template's drawing rules; the name alone selects them, so orientation and 3D look are not
// passed separately to CostruisciGrafico.
struct TModello
{
    Forma forma;
    bool orizzontale; // bars lying along the x axis
    bool rilievo;     // the 3D look: bars with light and shade
};

// Must hold the names ModelloGrafico can return: a kind added there and not here gives no chart.
// Templates of different groups may share the same rules, as QGr01N and QGr11N do.
const QHash<QString, TModello>& Modelli()
{
    static const QHash<QString, TModello> m{
        {QStringLiteral("QGr01N.RPT"), {Forma::Barre, true, false}},
        {QStringLiteral("QGr01VN.RPT"), {Forma::Barre, false, false}},
        {QStringLiteral("QGr02N3.RPT"), {Forma::Barre, true, true}},
        {QStringLiteral("QGr02VN3.RPT"), {Forma::Barre, false, true}},
        {QStringLiteral("QGr03L.RPT"), {Forma::Linee, true, false}},
        {QStringLiteral("QGr03VL.RPT"), {Forma::Linee, false, false}},
        {QStringLiteral("QGr04B3.RPT"), {Forma::Barre, false, true}},
        {QStringLiteral("QGr05T.RPT"), {Forma::Torta, false, false}},
        {QStringLiteral("QGr11N.RPT"), {Forma::Barre, true, false}},
        {QStringLiteral("QGr11VN.RPT"), {Forma::Barre, false, false}},
        {QStringLiteral("QGr12N3.RPT"), {Forma::Barre, true, true}},
        {QStringLiteral("QGr12VN3.RPT"), {Forma::Barre, false, true}},
        {QStringLiteral("QGr13P.RPT"), {Forma::Pila, true, false}},
        {QStringLiteral("QGr13VP.RPT"), {Forma::Pila, false, false}},
        {QStringLiteral("QGr14P3.RPT"), {Forma::Pila, true, true}},
        {QStringLiteral("QGr14VP3.RPT"), {Forma::Pila, false, true}},
        {QStringLiteral("QGr15P.RPT"), {Forma::Percentuali, true, false}},
        {QStringLiteral("QGr15VP.RPT"), {Forma::Percentuali, false, false}},
        {QStringLiteral("QGr16P3.RPT"), {Forma::Percentuali, true, true}},
        {QStringLiteral("QGr16VP3.RPT"), {Forma::Percentuali, false, true}},
        {QStringLiteral("QGr17L.RPT"), {Forma::Linee, true, false}},
        {QStringLiteral("QGr17VL.RPT"), {Forma::Linee, false, false}},
        {QStringLiteral("QGr18A.RPT"), {Forma::Area, true, false}},
        {QStringLiteral("QGr18VA.RPT"), {Forma::Area, false, false}},
        {QStringLiteral("QGr19B.RPT"), {Forma::Barre, false, true}},
        {QStringLiteral("QGr20TF.RPT"), {Forma::TorteFisse, false, false}},
        {QStringLiteral("QGr21TP.RPT"), {Forma::TorteProporzionali, false, false}},
    };
    return m;
}

// The casts give both branches of each choice a common type. The series has no owner until the
// caller adds it to a chart.
QAbstractBarSeries* SerieBarre(Forma forma, bool orizzontale)
{
    if (forma == Forma::Pila)
        return orizzontale ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                           : new QStackedBarSeries;
    if (forma == Forma::Percentuali)
        return orizzontale ? static_cast<QAbstractBarSeries*>(new QHorizontalPercentBarSeries)
                           : new QPercentBarSeries;
    return orizzontale ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                       : new QBarSeries;
}

QColor Colore(int i)
{
    static const QColor c[] = {QColor(0x2f, 0x6f, 0xb5), QColor(0xd9, 0x5f, 0x2b),
                               QColor(0x3c, 0x9a, 0x4e), QColor(0x8e, 0x44, 0xad),
                               QColor(0xc9, 0xa2, 0x27), QColor(0x1a, 0x9c, 0xa3)};
    // Six colours in rotation: the seventh series, index 6, gets the first colour again.
    return c[i % 6];
}

// Light and shade across the bar, for the 3D kinds.
QBrush Rilievo(const QColor& base, bool orizzontale)
{
    // The gradient runs across the thickness of the bar: top to bottom for a lying bar, left to
    // right for a standing one.
    QLinearGradient g(0, 0, orizzontale ? 0 : 1, orizzontale ? 1 : 0);
    // Makes the 0 to 1 coordinates relative to the bar being painted; otherwise the whole gradient
    // would span a single pixel.
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, base.lighter(150));
    g.setColorAt(0.5, base);
    g.setColorAt(1, base.darker(170));
    return QBrush(g);
}

// The category axis (the labels) and the value axis, the categories on the left when the
// chart lies on its side; every series drawn on them is attached by the caller.
struct AssiGrafico
{
    QBarCategoryAxis* categorie;
    QValueAxis* valori;
};

// Adding the axes to the chart hands over their ownership, so the returned pointers are for
// attaching series and not for deleting.
AssiGrafico Assi(QChart* c, const QStringList& etichette, bool categorieASinistra,
                 const QString& asseX, const QString& asseY)
{
    auto* categorie = new QBarCategoryAxis;
    categorie->append(etichette);
    categorie->setTitleText(asseX);
    auto* valori = new QValueAxis;
    valori->setTitleText(asseY);
    // Amounts as money, 1.500,00: the chart's own Italian numbers, whatever the machine's.
    valori->setLabelFormat(QStringLiteral("%.2f"));
    c->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    c->setLocalizeNumbers(true);
    c->addAxis(categorie, categorieASinistra ? Qt::AlignLeft : Qt::AlignBottom);
    c->addAxis(valori, categorieASinistra ? Qt::AlignBottom : Qt::AlignLeft);
    return {categorie, valori};
}

// Zero and negative values are left out, since a slice cannot show them; a pie may thus have fewer
// slices than labels, or none. The values must be at least as many as the labels.
QPieSeries* Torta(const QStringList& etichette, const QVector<double>& valori)
{
    auto* p = new QPieSeries;
    for (int i = 0; i < etichette.size(); ++i)
        if (valori[i] > 0)
            p->append(etichette[i], valori[i]);
    p->setLabelsVisible(true);
    return p;
}

} // namespace

// Gives null for an unknown template, before anything is allocated; otherwise the caller owns the
// new chart. The formulas are read by position, and a missing one counts as an empty text.
QChart* CostruisciGrafico(const QString& modello, const TSerieGrafico& serie,
                          const QStringList& formule)
{
    const auto it = Modelli().constFind(modello);
    if (it == Modelli().constEnd())
        return nullptr;
    const TModello m = *it;
    auto* c = new QChart;
    c->setTitle(TestoFormula(formule.value(0)));
    const QString asseX = TestoFormula(formule.value(1));
    const QString asseY = TestoFormula(formule.value(2));
    const QString asseZ = TestoFormula(formule.value(3));
    // One series needs no legend, its name adding little, but a single pie does: there the legend
    // names the slices.
    c->legend()->setVisible(serie.Nomi.size() > 1 || m.forma == Forma::Torta);
    // The drawing is flat and has no third axis, so the z text goes into the legend's tooltip.
    if (!asseZ.isEmpty())
        c->legend()->setToolTip(asseZ);

    switch (m.forma) {
    case Forma::Barre:
    case Forma::Pila:
    case Forma::Percentuali: {
        QAbstractBarSeries* s = SerieBarre(m.forma, m.orizzontale);
        for (int i = 0; i < serie.Nomi.size(); ++i) {
            auto* set = new QBarSet(serie.Nomi[i]);
            for (double v : serie.Valori[i])
                *set << v;
            set->setColor(Colore(i));
            // The gradient replaces the plain colour set just before, for the templates with the
            // 3D look.
            if (m.rilievo)
                set->setBrush(Rilievo(Colore(i), m.orizzontale));
            s->append(set);
        }
        // The series goes into the chart before its axes are attached: Qt attaches an axis only to
        // a series of the same chart.
        c->addSeries(s);
        const AssiGrafico a = Assi(c, serie.Etichette, m.orizzontale, asseX, asseY);
        s->attachAxis(a.categorie);
        s->attachAxis(a.valori);
        break;
    }
    case Forma::Linee:
    case Forma::Area: {
        // Lines lie along the x axis when "Orizzontale": the categories at the bottom.
        const bool laterali = !m.orizzontale;
        const AssiGrafico a = Assi(c, serie.Etichette, laterali, asseX, asseY);
        // Starting both limits at zero keeps the zero line inside the range: values from 20 to 50
        // give an axis from 0 to 50.
        double minimo = 0, massimo = 0;
        for (int i = 0; i < serie.Nomi.size(); ++i) {
            auto* linea = new QLineSeries;
            linea->setName(serie.Nomi[i]);
            for (int k = 0; k < serie.Etichette.size(); ++k) {
                const double v = serie.Valori[i][k];
                minimo = std::min(minimo, v);
                massimo = std::max(massimo, v);
                // The categories sit at 0, 1, 2 ... on their axis.
                linea->append(laterali ? QPointF(v, k) : QPointF(k, v));
            }
            QAbstractSeries* s = linea;
            if (m.forma == Forma::Area) {
                auto* area = new QAreaSeries(linea);
                // An area series does not take over the line that bounds it; with this parent the
                // line is freed together with the area.
                linea->setParent(area);
                area->setName(serie.Nomi[i]);
                QColor colore = Colore(i);
                // Partly transparent, so an area drawn later does not hide the ones behind it.
                colore.setAlpha(150);
                area->setColor(colore);
                s = area;
            } else {
                linea->setPen(QPen(Colore(i), 3));
            }
            c->addSeries(s);
            s->attachAxis(a.categorie);
            s->attachAxis(a.valori);
        }
        // Since the limits include zero they are equal only when all values are zero; the axis
        // then runs from 0 to 1 and keeps a height.
        a.valori->setRange(minimo, massimo > minimo ? massimo : minimo + 1);
        break;
    }
    case Forma::Torta:
        // A single pie draws the first series; with no rows value(0) gives an empty list, matching
        // the empty labels.
        c->addSeries(Torta(serie.Etichette, serie.Valori.value(0)));
        break;
    case Forma::TorteFisse:
    case Forma::TorteProporzionali: {
        // One pie per series side by side; the proportional kind sizes each by its total.
        const int n = static_cast<int>(serie.Nomi.size());
        // The totals count positive values alone, the same ones Torta draws, so a pie's size
        // agrees with its slices.
        double maggiore = 0;
        QVector<double> totali;
        for (const QVector<double>& v : serie.Valori) {
            double t = 0;
            for (double x : v)
                t += std::max(0.0, x);
            totali << t;
            maggiore = std::max(maggiore, t);
        }
        for (int i = 0; i < n; ++i) {
            QPieSeries* p = Torta(serie.Etichette, serie.Valori[i]);
            p->setName(serie.Nomi[i]);
            // The centres divide the width evenly: two pies stand at 0.25 and 0.75.
            p->setHorizontalPosition((i + 0.5) / n);
            // Two pies get 0.9 / 2 * 1.6 = 0.72 of the plot; a single one would get 1.44 and is
            // cut to 0.9 below.
            double dimensione = 0.9 / n * 1.6;
            // The square root makes the area, not the diameter, follow the total: with two pies,
            // one holding a quarter of the larger total gets 0.36 against 0.72. The test on the
            // largest total avoids a division by zero when nothing is positive.
            if (m.forma == Forma::TorteProporzionali && maggiore > 0)
                dimensione *= std::sqrt(totali[i] / maggiore);
            p->setPieSize(std::min(0.9, dimensione));
            c->addSeries(p);
        }
        break;
    }
    }
    return c;
}

// The answer is held by reference and read again for each chart, so it must outlive the dialog.
// The constructor builds both layouts at once; the parts of the second one start hidden.
TGraficoForm::TGraficoForm(QWidget* parent, const QString& ditta, const QString& cartellaLavoro,
                           core::TDataSet& risposta)
    : core::TConGuardia<QDialog>(parent), risposta_(risposta), lavoro_(cartellaLavoro)
{
    setObjectName(QStringLiteral("GraficoForm"));
    setWindowTitle(QStringLiteral("Elaborazione grafici - Ditta: ") + ditta);
    const auto combo = [this](const char* nome) {
        return core::Nominato(new QComboBox(this), QString::fromLatin1(nome));
    };
    const auto campo = [this](const char* nome) {
        return core::Campo(QString::fromLatin1(nome), this);
    };
    const auto pulsante = [this](const QString& testo, const char* nome) {
        return core::Pulsante(testo, QString::fromLatin1(nome), this, core::Invio::Escluso);
    };
    EditDescrizione1 = combo("EditDescrizione1");
    EditValore = combo("EditValore");
    EditTitolo = campo("EditTitolo");
    EditAsseX = campo("EditAsseX");
    EditAsseY = campo("EditAsseY");
    EditAsseZ = campo("EditAsseZ");

    RadioGroupTipo = new QGroupBox(QStringLiteral("Tipo grafico (valori x/y)"), this);
    RadioGroupTipo->setObjectName(QStringLiteral("RadioGroupTipo"));
    RadioGroupTipoXYZ = new QGroupBox(QStringLiteral("Tipo grafico (valori x/y/z)"), this);
    RadioGroupTipoXYZ->setObjectName(QStringLiteral("RadioGroupTipoXYZ"));
    gruppoUna_ = new QButtonGroup(this);
    gruppoPiu_ = new QButtonGroup(this);
    // The buttons are added in the order of the kind list, so a button's place in its list is the
    // kind number ModelloGrafico expects.
    const auto riempi = [](QGroupBox* g, QButtonGroup* bg, const QStringList& voci,
                           QList<QRadioButton*>& lista, const char* prefisso) {
        auto* l = new QVBoxLayout(g);
        for (const QString& v : voci) {
            auto* r = new QRadioButton(v, g);
            r->setObjectName(QString::fromLatin1(prefisso) + QString::number(lista.size()));
            bg->addButton(r);
            l->addWidget(r);
            lista << r;
        }
    };
    riempi(RadioGroupTipo, gruppoUna_, TipiUnaSerie(), TipoUna, "TipoUna");
    riempi(RadioGroupTipoXYZ, gruppoPiu_, TipiPiuSerie(), TipoPiu, "TipoPiu");
    // No extra fields exist yet, so the dialog starts with the one-series kinds.
    RadioGroupTipoXYZ->setEnabled(false);

    // The orientation and order buttons sit in separate boxes because Qt makes radio buttons
    // exclusive among those with the same parent; in one box the two choices would cancel each
    // other.
    auto* orientamento = new QGroupBox(QStringLiteral("Orientamento"), this);
    RadioOrizzontale = new QRadioButton(QStringLiteral("Orizzontale"), orientamento);
    RadioOrizzontale->setObjectName(QStringLiteral("RadioOrizzontale"));
    RadioVerticale = new QRadioButton(QStringLiteral("Verticale"), orientamento);
    RadioVerticale->setObjectName(QStringLiteral("RadioVerticale"));
    RadioOrizzontale->setChecked(true);
    auto* lo = new QVBoxLayout(orientamento);
    lo->addWidget(RadioOrizzontale);
    lo->addWidget(RadioVerticale);
    auto* ordinamento = new QGroupBox(QStringLiteral("Ordinamento"), this);
    RadioOrdina = new QRadioButton(QStringLiteral("Ordina"), ordinamento);
    RadioOrdina->setObjectName(QStringLiteral("RadioOrdina"));
    RadioOriginale = new QRadioButton(QStringLiteral("Originale"), ordinamento);
    RadioOriginale->setObjectName(QStringLiteral("RadioOriginale"));
    RadioOrdina->setChecked(true);
    auto* lord = new QVBoxLayout(ordinamento);
    lord->addWidget(RadioOrdina);
    lord->addWidget(RadioOriginale);

    ListaCampiAggiunti = core::Vista<QListWidget>(this);
    ListaCampiAggiunti->setObjectName(QStringLiteral("ListaCampiAggiunti"));
    ListaCampiAggiunti->setEnabled(false);
    ListaCampiAggiunti->setFixedHeight(65);
    ListaCandidati = core::VistaDiScelta<QListWidget>(this);
    ListaCandidati->setObjectName(QStringLiteral("ListaCandidati"));
    ListaCandidati->setSelectionMode(QAbstractItemView::MultiSelection);
    ListaCandidati->hide();

    ButtonVisualizza = pulsante(QStringLiteral("&Visualizza"), "ButtonVisualizza");
    ButtonChiudi = pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi");
    ButtonCampiValoriAggiuntivi =
        pulsante(QStringLiteral("&Campi valori aggiunti"), "ButtonCampiValoriAggiuntivi");
    ButtonOK = pulsante(QStringLiteral("OK"), "ButtonOK");
    ButtonCancel = pulsante(QStringLiteral("Annulla"), "ButtonCancel");
    ButtonOK->hide();
    ButtonCancel->hide();

    auto* campi = new QGridLayout;
    int r = 0;
    campi->addWidget(new QLabel(QStringLiteral("Campo descrizione asse x:"), this), r, 0);
    campi->addWidget(EditDescrizione1, r++, 1);
    campi->addWidget(new QLabel(QStringLiteral("Campo valori asse y:"), this), r, 0);
    campi->addWidget(EditValore, r++, 1);
    campi->addWidget(ButtonCampiValoriAggiuntivi, r, 0);
    campi->addWidget(ListaCampiAggiunti, r++, 1);
    campi->addWidget(ListaCandidati, r++, 0, 1, 2);
    QList<QWidget*> testi;
    // Places a caption and its field on the next grid row and notes both in testi, so that they
    // are hidden and shown with the first layout.
    const auto riga = [&](const QString& etichetta, QLineEdit* e) {
        // The field's caption: a click or its access key gives the field the keyboard.
        auto* b = core::Didascalia(etichetta, QString(), this, e, core::Invio::Escluso);
        campi->addWidget(b, r, 0);
        campi->addWidget(e, r++, 1);
        testi << b << e;
    };
    riga(QStringLiteral("&Titolo grafico"), EditTitolo);
    riga(QStringLiteral("Descrizione asse &x"), EditAsseX);
    riga(QStringLiteral("Descrizione asse &y"), EditAsseY);
    riga(QStringLiteral("Descrizione asse &z"), EditAsseZ);
    auto* gruppi = new QHBoxLayout;
    gruppi->addWidget(RadioGroupTipo);
    gruppi->addWidget(RadioGroupTipoXYZ);
    auto* destra = new QVBoxLayout;
    destra->addWidget(orientamento);
    destra->addWidget(ordinamento);
    destra->addStretch();
    gruppi->addLayout(destra);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    for (QPushButton* b : {ButtonVisualizza, ButtonChiudi, ButtonOK, ButtonCancel})
        pulsanti->addWidget(b);
    auto* l = new QVBoxLayout(this);
    l->addLayout(campi);
    l->addLayout(gruppi);
    l->addLayout(pulsanti);
    // These widgets disappear while extra fields are picked. The two field combos, the extra
    // fields button and its list are not in it and stay visible.
    primaDisposizione_ = testi;
    primaDisposizione_ << RadioGroupTipo << RadioGroupTipoXYZ << orientamento << ordinamento
                       << ButtonVisualizza << ButtonChiudi;

    // The label list: texts, dates and times, numbers.
    for (const core::TCampo& f : risposta_.Campi())
        if (f.Tipo == db::FieldType::String || f.Tipo == db::FieldType::Date ||
            f.Tipo == db::FieldType::Time || f.Tipo == db::FieldType::Timestamp ||
            core::CampoNumerico(f.Tipo))
            EditDescrizione1->addItem(f.Nome);
    // The first item added to an empty combo becomes current, so the choice is cleared; an index
    // below zero is how the click handlers know that no field was chosen.
    EditDescrizione1->setCurrentIndex(-1);

    // The activated signal comes from the user's choice and not from changes made in code, so
    // refilling the combos does not call these handlers.
    core::Collega(EditDescrizione1, &QComboBox::activated, this,
                  [this] { EditDescrizione1Change(); });
    core::Collega(EditValore, &QComboBox::activated, this, [this] { EditValoreChange(); });
    core::Collega(ButtonCampiValoriAggiuntivi, &QPushButton::clicked, this,
                  [this] { ButtonCampiValoriAggiuntiviClick(); });
    core::Collega(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    core::Collega(ButtonVisualizza, &QPushButton::clicked, this,
                  [this] { ButtonVisualizzaClick(); });
    core::Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { reject(); });
    resize(620, 560);
}

// Charts still open are handed to the dialog's parent here, because Qt deletes the remaining
// children once this body has ended.
TGraficoForm::~TGraficoForm()
{
    for (QDialog* a :
         findChildren<QDialog*>(QStringLiteral("AnteprimaGrafico"), Qt::FindDirectChildrenOnly)) {
        // A preview that is no longer visible is left as a child and goes with the dialog.
        if (!a->isVisible())
            continue;
        // Changing the parent hides a window and may move it, so its place is noted first, then
        // set again before it is shown.
        const QRect dove = a->geometry();
        a->setParent(parentWidget(), a->windowFlags());
        a->setGeometry(dove);
        a->show();
    }
    // If no chart was made, the work table was not touched and there is nothing to remove.
    if (!grafTmpUsata_)
        return;
    try {
        core::EliminaCopiaTabellaLocale(grafTmp_, QStringLiteral("GRAFTMP.DB"));
    } catch (const localtables::Error& e) {
        // A copy that cannot go now is emptied by the next chart that takes it.
        core::RegistraDettaglioTecnico(e.message());
    }
}

// Makes the work table anew, closing it first if open. The column order is a contract with
// RiempiTabGrafTmp and LeggiTabGrafTmp, which go by position, and the text width of 20 matches the
// cut made on labels and series names.
void TGraficoForm::CreaTabGrafTmp()
{
    using localtables::Field;
    using localtables::FieldType;
    QDir().mkpath(grafTmp_.folder());
    if (grafTmp_.isOpen())
        grafTmp_.close();
    grafTmp_.create({Field{QStringLiteral("Descrizione1"), FieldType::Alpha, 20, 0},
                     Field{QStringLiteral("Descrizione2"), FieldType::Alpha, 20, 0},
                     Field{QStringLiteral("Valore"), FieldType::Number, 0, 0}},
                    0, 1252, true);
}

void TGraficoForm::RiempiTabGrafTmp(const QVector<TRigaGrafico>& righe)
{
    for (const TRigaGrafico& r : righe)
        grafTmp_.append({QVariant(r.Descrizione1.left(20)), QVariant(r.Descrizione2.left(20)),
                         QVariant(r.Valore)});
}

// Gives back the rows in table order, which also fixes the order of the series, since Serie lists
// them as they first appear.
QVector<TRigaGrafico> TGraficoForm::LeggiTabGrafTmp() const
{
    QVector<TRigaGrafico> righe;
    for (int k = 0; k < grafTmp_.recordCount(); ++k) {
        const localtables::Record& r = grafTmp_.record(k);
        righe << TRigaGrafico{r.value(0).toString(), r.value(1).toString(), r.value(2).toDouble()};
    }
    return righe;
}

void TGraficoForm::AbilitaGruppi(bool piuSerie)
{
    QButtonGroup* spento = piuSerie ? gruppoUna_ : gruppoPiu_;
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
    // group being switched off is cleared. Without this an old kind would still look chosen when
    // that group is enabled again.
    spento->setExclusive(false);
    for (QAbstractButton* b : spento->buttons())
        b->setChecked(false);
    spento->setExclusive(true);
    RadioGroupTipo->setEnabled(!piuSerie);
    RadioGroupTipoXYZ->setEnabled(piuSerie);
}

// Rebuilds the value list without the label field, comparing names regardless of case, so a field
// is not charted against itself. The earlier value choice is lost.
void TGraficoForm::EditDescrizione1Change()
{
    EditValore->clear();
    const QString etichetta = EditDescrizione1->currentText();
    for (const core::TCampo& f : risposta_.Campi())
        if (core::CampoNumerico(f.Tipo) && f.Nome.compare(etichetta, Qt::CaseInsensitive) != 0)
            EditValore->addItem(f.Nome);
    EditValore->setCurrentIndex(-1);
    // The extra fields came from the old value list, so they are dropped and the one-series kinds
    // return; with none present the chosen kind is kept.
    if (ListaCampiAggiunti->count() > 0) {
        ListaCampiAggiunti->clear();
        AbilitaGruppi(false);
    }
    EditAsseX->setText(etichetta);
    // Nothing is selected at this point, so this empties the y text until a value field is chosen.
    EditAsseY->setText(EditValore->currentText());
}

// The y text follows the new field, replacing what was typed. Extra fields are dropped because the
// new value field may be one of them and would then be charted twice.
void TGraficoForm::EditValoreChange()
{
    EditAsseY->setText(EditValore->currentText());
    if (ListaCampiAggiunti->count() > 0) {
        ListaCampiAggiunti->clear();
        AbilitaGruppi(false);
    }
}

void TGraficoForm::ButtonCampiValoriAggiuntiviClick()
{
    // Both fields are required first: the candidates are the value list without the chosen value,
    // and that list is filled when the label is chosen.
    if (EditDescrizione1->currentIndex() < 0 || EditValore->currentIndex() < 0) {
        ui::prompts().information(
            QStringLiteral("Impostare prima i Campi relativi alle coordinate X e Y"));
        return;
    }
    ListaCandidati->clear();
    for (int i = 0; i < EditValore->count(); ++i)
        if (i != EditValore->currentIndex())
            ListaCandidati->addItem(EditValore->itemText(i));
    SettaFormCampiValoriAggiuntivi();
}

void TGraficoForm::SettaFormCampiValoriAggiuntivi()
{
    for (QWidget* w : primaDisposizione_)
        w->hide();
    ButtonOK->show();
    ButtonCancel->show();
    ListaCandidati->show();
    ListaCampiAggiunti->setEnabled(true);
    // Locked while picking, because the candidates were listed by leaving out the field now
    // selected here.
    EditValore->setEnabled(false);
}

void TGraficoForm::SettaFormOriginaria()
{
    for (QWidget* w : primaDisposizione_)
        w->show();
    ButtonOK->hide();
    ButtonCancel->hide();
    ListaCandidati->hide();
    ListaCampiAggiunti->setEnabled(false);
    EditValore->setEnabled(true);
}

// The list is replaced, not extended: picking nothing and confirming removes the earlier extra
// fields and brings back the one-series kinds.
void TGraficoForm::ButtonOKClick()
{
    ListaCampiAggiunti->clear();
    for (int i = 0; i < ListaCandidati->count(); ++i)
        if (ListaCandidati->item(i)->isSelected())
            ListaCampiAggiunti->addItem(ListaCandidati->item(i)->text());
    SettaFormOriginaria();
    AbilitaGruppi(ListaCampiAggiunti->count() > 0);
}

// The extra fields and the enabled group stay as they were before picking, as the selection is
// copied only on OK.
void TGraficoForm::ButtonCancelClick()
{
    SettaFormOriginaria();
}

// Gives the position of the checked button, or -1 when none is, as happens right after
// AbilitaGruppi has switched groups.
int TGraficoForm::Scelto(const QList<QRadioButton*>& gruppo) const
{
    for (int i = 0; i < gruppo.size(); ++i)
        if (gruppo[i]->isChecked())
            return i;
    return -1;
}

QStringList TGraficoForm::CampiAggiunti() const
{
    QStringList c;
    for (int i = 0; i < ListaCampiAggiunti->count(); ++i)
        c << ListaCampiAggiunti->item(i)->text();
    return c;
}

// Returns the template name of the chart shown, or an empty text when a missing field or kind
// stopped it. The preview does not block, so the call ends while it is open and several charts can
// be compared.
QString TGraficoForm::ButtonVisualizzaClick()
{
    if (EditDescrizione1->currentIndex() < 0 || EditValore->currentIndex() < 0) {
        ui::prompts().information(QStringLiteral(
            "Dati non sufficienti per la creazione del grafico!\rVerificare e correggere"));
        return {};
    }
    // The enabled group says which list to read; the other one has been cleared by AbilitaGruppi
    // or was not yet used.
    const bool piuSerie = RadioGroupTipoXYZ->isEnabled();
    const int tipo = Scelto(piuSerie ? TipoPiu : TipoUna);
    if (tipo < 0) {
        ui::prompts().information(QStringLiteral("Selezionare il tipo grafico da visualizzare!"));
        return {};
    }
    const QString modello = ModelloGrafico(piuSerie, tipo, RadioVerticale->isChecked());
    // The rows go through the work table: the chart reads what GRAFTMP holds.
    grafTmp_.setFolder(QDir(lavoro_).filePath(QStringLiteral("QUERY/RISPTMP/GRAFTMP")));
    grafTmp_.setName(QStringLiteral("GRAFTMP.DB"));
    QString stato;
    core::CercaTabellaLocaleLibera(grafTmp_, stato);
    // A table found free is used again; in the other cases a new one is made at the place grafTmp_
    // now points to.
    if (stato != u"Esiste Libera")
        CreaTabGrafTmp();
    // The table may or may not be open after the steps above; exclusive use keeps another program
    // from changing it while the rows pass through.
    if (!grafTmp_.isOpen())
        grafTmp_.open(localtables::OpenMode::Exclusive);
    // A reused table still holds the previous chart's rows, which would otherwise be added to the
    // new ones.
    grafTmp_.empty();
    // Tells the destructor that there is a work table to remove.
    grafTmpUsata_ = true;
    // The current record is noted and set again after the reading, with the linked controls off in
    // between, so the answer's grid should look undisturbed to the user.
    const int corrente = risposta_.RigaCorrente();
    risposta_.DisabilitaControlli();
    // The main value field comes first, so it is the first series and the one that gets the first
    // colour.
    RiempiTabGrafTmp(RigheGrafico(risposta_, EditDescrizione1->currentText(),
                                  QStringList{EditValore->currentText()} + CampiAggiunti(),
                                  RadioOriginale->isChecked() ? TOrdineGrafico::Originale
                                                              : TOrdineGrafico::Ordina));
    risposta_.VaiARiga(corrente);
    risposta_.AbilitaControlli();
    const QVector<TRigaGrafico> righe = LeggiTabGrafTmp();
    // Closed before drawing: the rows are in memory and the preview does not depend on the table.
    grafTmp_.close();
    QChart* grafico = CostruisciGrafico(modello, Serie(righe),
                                        FormuleGrafico(EditTitolo->text(), EditAsseX->text(),
                                                       EditAsseY->text(), EditAsseZ->text()));
    // The dialog's own window while the dialog, modal, waits for the user: so it takes keys
    // (Esc closes it) and clicks. A chart still open when the dialog goes passes to its owner.
    auto* finestra = new QDialog(this);
    finestra->setObjectName(QStringLiteral("AnteprimaGrafico"));
    // The preview frees itself when closed; the view inside it owns the chart, so that goes too.
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    finestra->setWindowTitle(QStringLiteral("STAMPA GRAFICO"));
    auto* vista = new QChartView(grafico, finestra);
    vista->setObjectName(QStringLiteral("VistaGrafico"));
    vista->setRenderHint(QPainter::Antialiasing);
    auto* l = new QVBoxLayout(finestra);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(vista);
    finestra->setGeometry(80, 100, 550, 350);
    finestra->show();
    // Refers to the latest preview only; older ones are found through their object name, as the
    // destructor does.
    anteprima_ = finestra;
    return modello;
}

void TGraficoForm::showEvent(QShowEvent* e)
{
    core::TConGuardia<QDialog>::showEvent(e);
    // Show events come again whenever the dialog reappears, so the flag centres it the first time
    // and later leaves it where the user put it.
    if (!centrato_) {
        centrato_ = true;
        ui::centerOnScreen(this);
    }
}

} // namespace query
