#pragma once

class QWidget;

namespace db {
class Database;
} // namespace db

namespace core {

// Window position and size, kept per window (situation), user and module (project) in the
// archive's STOPOS1 table. Saving writes only when something changed, through
// ConservaSenzaAttesa: a row another transaction holds, or one another workstation of the user
// keeps at the same instant, leaves the place unkept this time, with a line in the log. It
// shows no box and throws no archive error: a window's close goes on whatever happens here.
void SalvaPosizioneForm(QWidget* form, int utente, int situazione, int progetto,
                        db::Database& database);
// Leaves the window where it is when nothing was saved for it.
void RipristinaPosizioneForm(QWidget* control, int utente, int situazione, int progetto,
                             db::Database& database);

} // namespace core
