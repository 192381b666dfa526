#include "core/ui/dialoghi_motore.h"

#include "core/context/connessione_archivio.h"
#include "core/ui/dialoghi_input.h"
#include "core/ui/info_elab_form.h"
#include "platform/ui/progress.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace core {

namespace {

// The two-field dialog that asks for the computer holding the database and its disk.
bool chiediServerConDialogo(QObject* owner, QString& server, QString& disco)
{
    TNimIn2Form f(qobject_cast<QWidget*>(owner));
    f.setWindowTitle(QStringLiteral("Non trovato dati.ini"));
    f.Label1->setText(QStringLiteral("Inserire il nome del computer e la lettera della sua") +
                      QLatin1Char('\n') +
                      QStringLiteral("unità disco dove risulta ospitato (o sarà ospitato) il "
                                     "database"));
    f.Label1->move(f.Label1->x(), f.Label1->y() - 10);
    f.setFont(QFont(QStringLiteral("Arial"), 8));
    f.Edit1->clear();
    f.exec();
    if (f.Esito != 1)
        return false;
    server = f.Edit1->text();
    disco = f.Edit2->text();
    return true;
}

// The progress window of a job that cannot be cancelled: one centred line, a title above it
// and a bar for the jobs that tell how far they have gone.
class AvanzamentoInfoElab : public ui::Progress
{
public:
    AvanzamentoInfoElab()
    {
        info_.ButtonAnnulla->hide();
        info_.BarraProgresso->hide();
        info_.Label2->setAlignment(Qt::AlignCenter);
        info_.show();
    }
    ~AvanzamentoInfoElab() override { info_.close(); }

    void setText(const QString& testo) override
    {
        info_.Label2->setText(testo);
        ridisegna();
    }

    void setTitle(const QString& titolo) override
    {
        info_.Label1->setText(titolo);
        ridisegna();
    }

    void setPosition(int percento) override
    {
        info_.BarraProgresso->show();
        info_.BarraProgresso->setValue(std::clamp(percento, 0, 100));
        ridisegna();
    }

private:
    void ridisegna()
    {
        info_.repaint();
        PompaEventi();
    }

    TInfoElabForm info_;
};

} // namespace

void InstallaDialoghiMotore()
{
    static const bool installati = [] {
        InstallaRichiestaServer(chiediServerConDialogo);
        ui::installProgress([] { return std::make_unique<AvanzamentoInfoElab>(); });
        return true;
    }();
    (void)installati;
}

} // namespace core
