#pragma once

// The Italian fiscal code of a natural person, computed from surname, name, sex, birth date
// and the birthplace's cadastral code, and the split of a full name into surname and name.
// No widgets and no archive: the dialog gathers the data and looks the birthplace up.

#include <QDate>
#include <QString>

namespace clients {

// Surname and name of a full name: line breaks count as blanks; the surname is what stands
// before the last blank, the name what follows it; a name without blanks is all surname.
void SuddividiNominativo(const QString& nominativo, QString& cognome, QString& nome);

// The three characters of a surname, and of a name (which drops its second consonant when it
// has more than three).
QString ParteCognomeCF(const QString& cognome);
QString ParteNomeCF(const QString& nome);

// The whole code: surname, name, year, month letter, day (plus 40 for anyone but "M"), the
// birthplace's code and the check character. The code is never altered for homonyms.
QString CalcolaCF(const QString& cognome, const QString& nome, const QString& sesso,
                  const QDate& nascita, const QString& codiceCatastale);

} // namespace clients
