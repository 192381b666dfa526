// The shared record page with the edit frames of the instalments, the card's services and the
// client's first page: a stored value longer than its field's width (a column wider than the
// layout's field) comes into the edit frame whole, typing is held to its own length, and once
// the user cuts it back to the field's width, exactly, the width holds again.

#include "clients/clienti/frame_clienti_pagina1.h"
#include "core/windows/pagina_record.h"
#include "services/rate/gest_pres_rate_edit.h"
#include "services/scheda/gest_pres_prestaz_edit.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using core::TModalitaRecord;

TEST(CampiLunghi, AStoredValueLongerThanItsFieldStaysWholeUntilTheUserCutsItToTheWidth)
{
    struct Caso
    {
        const char* colonna;
        std::function<QWidget*(QWidget*)> frame;
        const char* campo;
    };
    const auto rate = [](QWidget* p) { return new services::TFrameGestPresRateEdit2(p); };
    const auto prestazioni = [](QWidget* p) {
        return new services::TFrameGestPresPrestazEdit2(p);
    };
    const auto cliente = [](QWidget* p) { return new clients::TFrameClientiPagina1Edit2(p); };
    const Caso casi[] = {
        {"G_RATE.NOTE", rate, "EditNote"},
        {"G_RATE.NUMEROPARCELLA", rate, "EditNumeroParcella"},
        {"G_RATE.STATOCDC", rate, "EditStatoCdc"},
        {"G_ESEGUITO.NOMEPRESTAZIONE", prestazioni, "EditNomePrestazione"},
        {"G_ESEGUITO.DENTE", prestazioni, "EditDente"},
        {"G_ESEGUITO.DOTTORE", prestazioni, "EditDottore"},
        {"CLIENTI.INDIRIZZO", cliente, "EditIndirizzo"},
        {"CLIENTI.CAP", cliente, "EditCap"},
        {"CLIENTI.CITTA", cliente, "EditCitta"},
        {"CLIENTI.TELEFONO", cliente, "EditTelefono"},
        {"CLIENTI.TELCEL", cliente, "EditTelCel"},
        {"CLIENTI.CELLRICHIAMIEAVVISI", cliente, "EditCellRichiami"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.colonna);
        QWidget finestra;
        core::TPaginaRecord pagina(&finestra, QStringLiteral("NotebookProva"));
        QWidget* edit = c.frame(&finestra);
        auto* e = edit->findChild<QLineEdit*>(QLatin1String(c.campo));
        ASSERT_NE(e, nullptr);
        // The width the frame gives the field.
        const int larghezza = e->maxLength();
        ASSERT_LT(larghezza, 100) << "the field has no width of its own";
        pagina.Monta(new QWidget(&finestra), edit);

        // Filled in browse mode, as the windows fill their edit frames, then edited.
        const QString lungo = QStringLiteral("0123456789").repeated(larghezza / 10 + 2);
        e->setText(lungo);
        pagina.SettaggioInterfaccia(TModalitaRecord::Editazione);
        EXPECT_EQ(e->text(), lungo);
        e->end(false);
        QTest::keyClick(e, Qt::Key_A);
        EXPECT_EQ(e->text(), lungo) << "typed beyond the stored value's own length";

        // Cut back by the user to exactly the width: the width holds again.
        while (e->text().size() > larghezza)
            QTest::keyClick(e, Qt::Key_Backspace);
        EXPECT_EQ(e->text(), lungo.left(larghezza));
        QTest::keyClick(e, Qt::Key_A);
        EXPECT_EQ(e->text(), lungo.left(larghezza)) << "typed beyond the field's width";

        // Back in browse mode and into the edit again, a longer value is whole once more.
        pagina.SettaggioInterfaccia(TModalitaRecord::Consultazione);
        e->setText(lungo);
        pagina.SettaggioInterfaccia(TModalitaRecord::Editazione);
        EXPECT_EQ(e->text(), lungo);
    }
}

} // namespace
