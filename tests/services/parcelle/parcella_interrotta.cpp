// A program that presses "Edita parcella" on one instalment and is killed at a chosen point
// between the operation's writes:
//     parcella_interrotta INSTALMENT POINT
// POINT is the number of a services::TPassoParcella. It works on the company VELMO_BASE names,
// as user 1, with the documents library wherever VELMO_LIB_DIR says (the tests leave it
// missing, so the operation goes from the fee note to the instalment without an editor).
// Exit 2: the company could not be opened; 3: the point was never reached.

#include "core/datamodules/chiamata.h"
#include "core/datamodules/data_module_velmo.h"
#include "platform/ui/scripted_prompts.h"
#include "services/parcelle/parcella_da_rata.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "uso: parcella_interrotta RATA PASSO\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::ScriptedPrompts prompts;
    ui::Prompts::install(&prompts);
    const int passo = QByteArray(argv[2]).toInt();
    services::OsservaPassiParcella([passo](services::TPassoParcella p) {
        if (static_cast<int>(p) == passo)
            std::raise(SIGKILL);
    });
    QObject padre;
    auto chiamata = core::TChiamata::Avvia(1, &padre);
    if (!chiamata || !chiamata->DataModule()->CheckCollegamentoContabilita()) {
        std::fprintf(stderr, "%s\n", qPrintable(prompts.texts().join(QLatin1Char('|'))));
        return 2;
    }
    services::TParcellaDaRata(*chiamata->Contesto(), *chiamata->DataModule())
        .Esegui(services::TRichiestaParcella{QString::fromLocal8Bit(argv[1]), {}, true});
    std::fprintf(stderr, "%s\n", qPrintable(prompts.texts().join(QLatin1Char('|'))));
    return 3;
}
