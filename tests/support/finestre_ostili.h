#pragma once

// Every window of the system worked as a hostile user and a hostile installation would: the
// company's archives refuse every write, the base folder lacks the program's report folder,
// every text field holds a text longer than any column, and every command is pressed. The
// windows join by an entry in FinestreDiOgniStanza().

#include "platform/db/db.h"
#include "support/ditta.h"
#include "support/pilota_dialoghi.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class QWidget;

namespace test {

// The company of the entry windows (user 1 MARIO of DEMO, the demo data, the main archive
// linked), with no report folder under the base folder.
class AmbienteOstile
{
public:
    AmbienteOstile();

    // The demo accounting archive at DEMO/contabilita/contabilita.fdb, named in user 1's
    // parameters, for the windows that work on it; from then on it is one of the archives
    // below. Made once, however many times a window opens.
    void CreaContabilita();

    // From now on every table of the archives refuses inserts, updates and deletes.
    void RifiutaScritture();
    // The rows of every table of both archives, as text: equal before and after means
    // nothing was written.
    QString Impronta();

    Ditta ditta;
    std::unique_ptr<db::Database> principale;  // the test's own attachment
    std::unique_ptr<db::Database> contabilita; // made by CreaContabilita
    // The driver of the modal windows the test shows or the commands open.
    PilotaDialoghi* pilota = nullptr;
};

// A window to work: `apri` opens it in the environment, calls `lavora` with it while it is
// open and usable, and closes it (for a modal window, from inside its own loop).
struct FinestraDaProvare
{
    const char* nome;
    std::function<void(AmbienteOstile&, const std::function<void(QWidget&)>& lavora)> apri;
    // Whether the window's commands write or print, so that a refusal must have been shown.
    bool messaggioAtteso = true;
    // Whether its closing buttons are pressed too (a dialog whose commands close it).
    bool chiudendo = false;
};

inline void PrintTo(const FinestraDaProvare& f, std::ostream* os)
{
    *os << f.nome;
}

// The one list of every window of the system: every suite of the rules every window keeps (the
// hostile commands, the close while another holds where its place is kept, the reopening, the
// screen, the fields, Esc and the keyboard) runs over it. A new window adds its entry: the
// windows the library's entries open, the dialogs and the windows that need a setting of their
// own in finestre_da_provare.cpp, a record window opened through its class in
// finestre_di_ogni_stanza.cpp.
const std::vector<FinestraDaProvare>& FinestreDiOgniStanza();
// The entry of that list named `nome`; null when none is.
const FinestraDaProvare* FinestraDiNome(const std::string& nome);

// Works the window of class `classe` that `apri` opens, modal or waited for, from inside its own
// loop through the environment's dialog driver: `lavora`, then its close when it is still shown
// (a dialog rejected). False when it never opened.
bool LavoraLaFinestraAperta(AmbienteOstile& a, const QString& classe,
                            const std::function<void(QWidget&)>& lavora,
                            const std::function<void()>& apri);

// Types a text longer than any column into every field of `w`, then presses its commands: its
// actions, then its buttons, those that close the window last (left out unless `chiudendo`).
// The modal windows the commands open are worked the same way (up to a few levels), and
// closed.
void PremiComandi(QWidget& w, PilotaDialoghi& pilota, bool chiudendo);

// The texts the user was shown that read as an engine's or a library's own words rather than
// the system's Italian ones: at their start, or anywhere after an Italian heading.
QStringList TestiNonItaliani(const QStringList& testi);

// The text typed into every field.
extern const QString kTestoOstile;

} // namespace test
