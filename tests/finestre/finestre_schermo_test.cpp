// Every window of the system on a screen of 1366x768, as a clinic's laptop shows it: the
// window fits the screen, its layouts can shrink to it, its captions and short values show
// whole, its lists show several rows, each access key belongs to one command, and Esc closes
// it. A picture of each window is left in the tests' output folder for a reader.

#include "platform/ui/scripted_prompts.h"
#include "support/finestre_ostili.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace test;

namespace {

const QSize kSchermo(1366, 768);

// The entries of the window list that are not windows of the system: the shared grid is shown
// on a bare widget of the test's own.
bool FinestraDelSistema(const FinestraDaProvare& f)
{
    return QString::fromLatin1(f.nome) != QLatin1String("Griglia");
}

bool Mostrato(const QWidget* w, const QWidget& finestra)
{
    return w->isVisibleTo(&finestra) && w->width() > 0 && w->height() > 0;
}

QString SenzaAccelerazioni(QString testo)
{
    testo.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    testo.remove(QLatin1Char('&'));
    testo.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return testo;
}

// The access key of a caption ("Stam&pa riepilogo" gives "p"), or none.
QChar TastoDiAccesso(const QString& testo)
{
    for (qsizetype i = 0; i + 1 < testo.size(); ++i) {
        if (testo.at(i) != QLatin1Char('&'))
            continue;
        if (testo.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return testo.at(i + 1).toLower();
    }
    return {};
}

// The captions the window shows cut: a label, button or tab narrower than its text, a short
// value (a date, a code, an amount) narrower than its field.
QStringList TestiTagliati(QWidget& finestra)
{
    QStringList tagliati;
    const auto nome = [](const QWidget* w, const QString& testo) {
        return QStringLiteral("%1 \"%2\"").arg(w->objectName(), testo);
    };
    for (QLabel* l : finestra.findChildren<QLabel*>()) {
        if (!Mostrato(l, finestra) || l->wordWrap() || l->text().isEmpty() ||
            l->pixmap().isNull() == false)
            continue;
        QString testo = l->text();
        if (Qt::mightBeRichText(testo)) {
            QTextDocument d;
            d.setHtml(testo);
            testo = d.toPlainText();
        } else if (l->buddy()) {
            testo = SenzaAccelerazioni(testo);
        }
        const int serve = l->fontMetrics().horizontalAdvance(testo.split('\n').first());
        if (serve > l->contentsRect().width() - 2 * l->margin())
            tagliati << nome(l, testo);
    }
    for (QAbstractButton* b : finestra.findChildren<QAbstractButton*>()) {
        if (!Mostrato(b, finestra) || b->text().isEmpty())
            continue;
        const QString testo = SenzaAccelerazioni(b->text());
        const bool taglio = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)
                                ? b->width() < b->sizeHint().width()
                                : b->fontMetrics().horizontalAdvance(testo) > b->width() - 4;
        if (taglio)
            tagliati << nome(b, testo);
    }
    for (QGroupBox* g : finestra.findChildren<QGroupBox*>())
        if (Mostrato(g, finestra) && !g->title().isEmpty() &&
            g->fontMetrics().horizontalAdvance(SenzaAccelerazioni(g->title())) > g->width() - 16)
            tagliati << nome(g, g->title());
    for (QTabBar* t : finestra.findChildren<QTabBar*>()) {
        if (!Mostrato(t, finestra))
            continue;
        for (int i = 0; i < t->count(); ++i) {
            const QRect r = t->tabRect(i);
            if (!t->isTabVisible(i))
                continue;
            const int serve =
                t->fontMetrics().horizontalAdvance(SenzaAccelerazioni(t->tabText(i))) + 8;
            if (!t->rect().contains(r) || r.width() < serve)
                tagliati << nome(t, SenzaAccelerazioni(t->tabText(i)));
        }
    }
    for (QLineEdit* e : finestra.findChildren<QLineEdit*>()) {
        // Long free texts scroll in their field; dates, codes and amounts must show whole.
        if (!Mostrato(e, finestra) || e->text().isEmpty() || e->text().size() > 12 ||
            e->echoMode() != QLineEdit::Normal)
            continue;
        // A framed field keeps a small margin inside its frame (a spin box's field has none).
        const int margine = e->hasFrame() ? 6 : 2;
        if (e->fontMetrics().horizontalAdvance(e->text()) > e->contentsRect().width() - margine)
            tagliati << nome(e, e->text());
    }
    return tagliati;
}

// The lists that show fewer than three rows, the scroll areas that show a sliver.
QStringList ListeStrette(QWidget& finestra)
{
    QStringList strette;
    for (QAbstractItemView* v : finestra.findChildren<QAbstractItemView*>()) {
        if (!Mostrato(v, finestra) || qobject_cast<QHeaderView*>(v))
            continue;
        // The lists inside a combo box's popup are not on the window.
        if (!v->window() || v->window() != &finestra)
            continue;
        const auto* tabella = qobject_cast<QTableView*>(v);
        const int riga = tabella ? tabella->verticalHeader()->defaultSectionSize()
                                 : v->fontMetrics().height() + 4;
        if (v->viewport()->height() < 3 * riga)
            strette
                << QStringLiteral("%1 (%2 px)").arg(v->objectName()).arg(v->viewport()->height());
    }
    // A scroll area shows a useful part of what it scrolls: all of it, or several lines.
    for (QScrollArea* a : finestra.findChildren<QScrollArea*>()) {
        if (!Mostrato(a, finestra) || !a->widget())
            continue;
        const int utile =
            std::min(a->widget()->sizeHint().height(), 6 * a->fontMetrics().height());
        if (a->viewport()->height() < utile)
            strette
                << QStringLiteral("%1 (%2 px)").arg(a->objectName()).arg(a->viewport()->height());
    }
    return strette;
}

// The access keys that more than one command shown at once uses.
QStringList TastiDoppi(QWidget& finestra)
{
    QMultiMap<QChar, QString> chi;
    const auto aggiungi = [&](const QString& testo) {
        const QChar k = TastoDiAccesso(testo);
        if (!k.isNull())
            chi.insert(k, testo);
    };
    for (QAbstractButton* b : finestra.findChildren<QAbstractButton*>())
        if (Mostrato(b, finestra))
            aggiungi(b->text());
    for (QLabel* l : finestra.findChildren<QLabel*>())
        if (Mostrato(l, finestra) && l->buddy())
            aggiungi(l->text());
    for (QGroupBox* g : finestra.findChildren<QGroupBox*>())
        if (Mostrato(g, finestra) && g->isCheckable())
            aggiungi(g->title());
    for (QTabBar* t : finestra.findChildren<QTabBar*>())
        if (Mostrato(t, finestra))
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i) && t->isTabEnabled(i))
                    aggiungi(t->tabText(i));
    QStringList doppi;
    for (const QChar k : chi.uniqueKeys())
        if (chi.count(k) > 1)
            doppi << QStringList(chi.values(k)).join(QStringLiteral(" / "));
    return doppi;
}

void SalvaFigura(QWidget& finestra, const char* nome)
{
    const QString cartella = QStringLiteral(VELMO_TEST_USCITA "/finestre_1366x768");
    QDir().mkpath(cartella);
    EXPECT_TRUE(finestra.grab().save(cartella + QLatin1Char('/') + QLatin1String(nome) + ".png"))
        << cartella.toStdString();
}

class FinestreSulloSchermo : public ::testing::TestWithParam<FinestraDaProvare>
{
};

TEST_P(FinestreSulloSchermo, FitsTheScreenShowingItsTextsWholeWithItsOwnAccessKeys)
{
    const FinestraDaProvare& f = GetParam();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(area.size(), kSchermo) << "the test runs on a screen of 1366x768";
    ui::ScopedPrompts prompts;
    AmbienteOstile ambiente;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;

    bool vista = false;
    f.apri(ambiente, [&](QWidget& w) {
        vista = true;
        // The window as the user sees it once laid out and filled (the card loads the
        // patient's panels a moment after it opens).
        PilotaDialoghi::Attendi([] { return false; }, 700);
        SalvaFigura(w, f.nome);
        if (FinestraDelSistema(f)) {
            const QRect cornice = w.frameGeometry();
            EXPECT_TRUE(area.contains(cornice))
                << "frame " << cornice.x() << "," << cornice.y() << " " << cornice.width() << "x"
                << cornice.height();
            const QSize margini = cornice.size() - w.size();
            EXPECT_LE(w.minimumSizeHint().width(), area.width() - margini.width());
            EXPECT_LE(w.minimumSizeHint().height(), area.height() - margini.height());
            EXPECT_LE(w.minimumWidth(), area.width() - margini.width());
            EXPECT_LE(w.minimumHeight(), area.height() - margini.height());
        }
        EXPECT_EQ(TestiTagliati(w), QStringList{});
        EXPECT_EQ(ListeStrette(w), QStringList{});
        EXPECT_EQ(TastiDoppi(w), QStringList{});
    });
    EXPECT_TRUE(vista);
}

TEST_P(FinestreSulloSchermo, EscClosesTheWindow)
{
    const FinestraDaProvare& f = GetParam();
    if (!FinestraDelSistema(f))
        GTEST_SKIP() << "not a window of the system";
    ui::ScopedPrompts prompts;
    AmbienteOstile ambiente;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;

    bool chiusa = false;
    f.apri(ambiente, [&](QWidget& w) {
        QPointer<QWidget> finestra(&w);
        // A window opened on a further page: the first Esc is that page's close, back to the
        // main page.
        for (int volte = 0; volte < 2 && !chiusa; ++volte) {
            QApplication::processEvents();
            QWidget* fuoco = w.focusWidget() ? w.focusWidget() : &w;
            QKeyEvent premuto(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(fuoco, &premuto);
            PilotaDialoghi::Attendi([&] { return finestra.isNull() || !finestra->isVisible(); },
                                    2000);
            chiusa = finestra.isNull() || !finestra->isVisible();
        }
    });
    EXPECT_TRUE(chiusa);
}

INSTANTIATE_TEST_SUITE_P(Finestre, FinestreSulloSchermo,
                         ::testing::ValuesIn(FinestreDiOgniStanza()),
                         [](const auto& i) { return std::string(i.param.nome); });

} // namespace
