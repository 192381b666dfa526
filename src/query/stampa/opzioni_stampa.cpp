/*
 * Runs two small modal dialogs and hands their choices back through the caller's variables. The
 * font dialog is filled from a font and a colour, and each change of a control redraws a sample
 * built by the same two getters that give the result after OK, so sample and result agree. The
 * options dialog shows the default printer for information and carries one tick box. Both wrapper
 * functions build the dialog on the stack, run it, and write to their reference arguments only
 * after it was accepted.
 */
#include "query/stampa/opzioni_stampa.h"

#include "core/ui/widget_nominati.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPixmap>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace query {

// The list is built once, on the first call, and then shared by reference. Its order is the order
// of the colour box, and its first entry, black, is the one the dialog falls back to when the
// colour it is given is not listed.
const QList<QPair<QString, QColor>>& TFontStampaForm::Colori()
{
    static const QList<QPair<QString, QColor>> c{
        {QStringLiteral("Nero"), QColor(0, 0, 0)},
        {QStringLiteral("Marrone"), QColor(128, 0, 0)},
        {QStringLiteral("Verde"), QColor(0, 128, 0)},
        {QStringLiteral("Verde oliva"), QColor(128, 128, 0)},
        {QStringLiteral("Blu marino"), QColor(0, 0, 128)},
        {QStringLiteral("Porpora"), QColor(128, 0, 128)},
        {QStringLiteral("Verde acqua"), QColor(0, 128, 128)},
        {QStringLiteral("Grigio"), QColor(128, 128, 128)},
        {QStringLiteral("Argento"), QColor(192, 192, 192)},
        {QStringLiteral("Rosso"), QColor(255, 0, 0)},
        {QStringLiteral("Verde chiaro"), QColor(0, 255, 0)},
        {QStringLiteral("Giallo"), QColor(255, 255, 0)},
        {QStringLiteral("Blu"), QColor(0, 0, 255)},
        {QStringLiteral("Fucsia"), QColor(255, 0, 255)},
        {QStringLiteral("Azzurro"), QColor(0, 255, 255)},
        {QStringLiteral("Bianco"), QColor(255, 255, 255)},
    };
    return c;
}

// The controls are created and filled first, and their signals connected last, so filling them
// triggers no redraw of a sample that does not exist yet.
TFontStampaForm::TFontStampaForm(QWidget* parent, const QFont& font, const QColor& colore)
    : core::TConGuardia<QDialog>(parent)
{
    setObjectName(QStringLiteral("FontStampaForm"));
    setWindowTitle(QStringLiteral("Carattere di stampa"));
    ComboFont = new QFontComboBox(this);
    ComboFont->setObjectName(QStringLiteral("ComboFont"));
    ComboFont->setCurrentFont(font);
    ComboDimensione = new QComboBox(this);
    ComboDimensione->setObjectName(QStringLiteral("ComboDimensione"));
    ComboDimensione->setEditable(true);
    // The box is editable, so the sizes below are suggestions: any whole number from 1 to 200 can
    // be typed, 13 for example.
    ComboDimensione->setValidator(new QIntValidator(1, 200, ComboDimensione));
    for (const int p : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 36, 48, 72})
        ComboDimensione->addItem(QString::number(p));
    // A font whose size was set in pixels reports a point size of -1; it starts here at 10, the
    // same fallback Font() uses. A size missing from the list still shows, because the text is set
    // and not an index.
    ComboDimensione->setCurrentText(QString::number(font.pointSize() > 0 ? font.pointSize() : 10));
    const auto casella = [this](const QString& testo, const char* nome, bool scelta) {
        auto* c = core::Casella(testo, QString::fromLatin1(nome), this);
        c->setChecked(scelta);
        return c;
    };
    CheckGrassetto = casella(QStringLiteral("&Grassetto"), "CheckGrassetto", font.bold());
    CheckCorsivo = casella(QStringLiteral("C&orsivo"), "CheckCorsivo", font.italic());
    CheckSottolineato =
        casella(QStringLiteral("&Sottolineato"), "CheckSottolineato", font.underline());
    CheckBarrato = casella(QStringLiteral("&Barrato"), "CheckBarrato", font.strikeOut());
    ComboColore = new QComboBox(this);
    ComboColore->setObjectName(QStringLiteral("ComboColore"));
    // Index 0 stays chosen when no entry matches, so a colour outside the list, say (10, 10, 10),
    // opens as black and comes back as black after OK.
    int scelto = 0;
    for (const auto& [nome, c] : Colori()) {
        QPixmap campione(16, 16);
        campione.fill(c);
        // The comparison takes red, green and blue alone, since rgb() always reports an opaque
        // colour; transparency has no part in the match. The count read before the entry is added
        // is the index that entry is about to get.
        if (c.rgb() == colore.rgb())
            scelto = ComboColore->count();
        // The colour travels as the entry's data, which is where Colore() reads it; the name and
        // the swatch are for show.
        ComboColore->addItem(QIcon(campione), nome, c);
    }
    ComboColore->setCurrentIndex(scelto);
    Esempio = new QLabel(QStringLiteral("AaBbYyZz 0123,45"), this);
    Esempio->setObjectName(QStringLiteral("Esempio"));
    Esempio->setAlignment(Qt::AlignCenter);
    Esempio->setMinimumHeight(60);
    Esempio->setFrameShape(QFrame::StyledPanel);
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonOk = pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = pulsante(QStringLiteral("Annulla"), QStringLiteral("ButtonCancel"));

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Carattere:"), this), 0, 0);
    g->addWidget(ComboFont, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Dimensione:"), this), 1, 0);
    g->addWidget(ComboDimensione, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Colore:"), this), 1, 2);
    g->addWidget(ComboColore, 1, 3);
    g->addWidget(CheckGrassetto, 2, 1);
    g->addWidget(CheckCorsivo, 2, 2);
    g->addWidget(CheckSottolineato, 3, 1);
    g->addWidget(CheckBarrato, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("Esempio:"), this), 4, 0);
    g->addWidget(Esempio, 4, 1, 1, 3);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonOk);
    pulsanti->addWidget(ButtonCancel);
    g->addLayout(pulsanti, 5, 0, 1, 4);
    resize(460, 220);

    // Nothing is connected yet, so the first sample has to be drawn by hand; from here on the
    // signals keep it up to date.
    AggiornaEsempio();
    core::Collega(ComboFont, &QFontComboBox::currentFontChanged, this,
                  [this](const QFont&) { AggiornaEsempio(); });
    core::Collega(ComboDimensione, &QComboBox::currentTextChanged, this,
                  [this](const QString&) { AggiornaEsempio(); });
    core::Collega(ComboColore, &QComboBox::currentIndexChanged, this,
                  [this](int) { AggiornaEsempio(); });
    for (QCheckBox* c : {CheckGrassetto, CheckCorsivo, CheckSottolineato, CheckBarrato})
        core::Collega(c, &QCheckBox::toggled, this, [this](bool) { AggiornaEsempio(); });
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] { accept(); });
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Takes font and colour from the same getters the caller uses after OK. The palette is copied,
// changed and set back because a widget gives out its palette read-only; WindowText is the role a
// label draws its text with.
void TFontStampaForm::AggiornaEsempio()
{
    Esempio->setFont(Font());
    QPalette p = Esempio->palette();
    p.setColor(QPalette::WindowText, Colore());
    Esempio->setPalette(p);
}

// Starts from the family picked in the font box and lays size and styles over it, so it can be
// called at any moment, also while the user is still typing.
QFont TFontStampaForm::Font() const
{
    QFont f = ComboFont->currentFont();
    const int punti = ComboDimensione->currentText().toInt();
    // The validator lets the size be empty while it is edited, and an empty text converts to 0,
    // which is not a valid point size; 10 stands in for it. Thus "14" gives 14, and an emptied box
    // gives 10.
    f.setPointSize(punti > 0 ? punti : 10);
    f.setBold(CheckGrassetto->isChecked());
    f.setItalic(CheckCorsivo->isChecked());
    f.setUnderline(CheckSottolineato->isChecked());
    f.setStrikeOut(CheckBarrato->isChecked());
    return f;
}

QColor TFontStampaForm::Colore() const
{
    return ComboColore->currentData().value<QColor>();
}

// The dialog lives until the function returns, so its controls can still be read after exec() has
// closed it. Both arguments are written together, after the check for a cancel.
bool ScegliFontStampa(QWidget* parent, QFont& font, QColor& colore)
{
    TFontStampaForm d(parent, font, colore);
    if (d.exec() != QDialog::Accepted)
        return false;
    font = d.Font();
    colore = d.Colore();
    return true;
}

// The destination and the printer are plain labels: the dialog picks no printer, and the tick box
// is the one setting it gives back.
TOpzioniStampaLst::TOpzioniStampaLst(QWidget* parent) : core::TConGuardia<QDialog>(parent)
{
    setObjectName(QStringLiteral("OpzioniStampaLst"));
    setWindowTitle(QStringLiteral("Configurazione parametri di stampa"));
    const QString predefinita = QPrinterInfo::defaultPrinterName();
    CheckAvanzamento =
        new QCheckBox(QStringLiteral("Mostra l'avanzamento mentre la stampa è preparata"), this);
    CheckAvanzamento->setObjectName(QStringLiteral("CheckAvanzamento"));
    CheckAvanzamento->setChecked(true);
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonOk = pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = pulsante(QStringLiteral("Annulla"), QStringLiteral("ButtonCancel"));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Destinazione:"), this), 0, 0);
    g->addWidget(
        new QLabel(QStringLiteral("Anteprima di stampa (da cui si stampa e si esporta)"), this), 0,
        1);
    g->addWidget(new QLabel(QStringLiteral("Stampante predefinita:"), this), 1, 0);
    // Qt gives an empty name when the system has no default printer, so the label then carries a
    // message instead of staying blank.
    g->addWidget(new QLabel(predefinita.isEmpty() ? QStringLiteral("nessuna stampante installata")
                                                  : predefinita,
                            this),
                 1, 1);
    g->addWidget(CheckAvanzamento, 2, 0, 1, 2);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonOk);
    pulsanti->addWidget(ButtonCancel);
    g->addLayout(pulsanti, 3, 0, 1, 2);
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] { accept(); });
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// The flag goes in and out: its value replaces the tick the constructor set, and it is written
// back only after OK, so a cancel leaves the caller's setting as it was.
bool OpzioniPrimaDellaStampa(QWidget* parent, bool& avanzamento)
{
    TOpzioniStampaLst d(parent);
    d.CheckAvanzamento->setChecked(avanzamento);
    if (d.exec() != QDialog::Accepted)
        return false;
    avanzamento = d.CheckAvanzamento->isChecked();
    return true;
}

} // namespace query
