#pragma once

#include <QString>
#include <QVariant>

namespace core {

// Text helpers of the query tool and of the register windows: typed dates inside SQL text,
// fields of ";"-separated lists, blank and line-break clean-ups, names of numbered copies of
// local work tables. Only the blank character (not tabs) counts as a blank.

// Every date typed day-first between apostrophes ('5/3/2021', '05/03/21', ...) becomes
// month-first ('3/5/2021'); everything else is left as it is.
QString ConvertiDateInSQL(const QString& SQL);

// 'dd/mm/rest -> 'mm/dd/rest: the first character always becomes an apostrophe.
QString InvertiGiornoMese(const QString& Data);

// Field Numero (counted from 1; 0 gives the empty text) of a list separated by Separatore; a
// field beyond the last gives the empty text. With TogliBlank its blanks are removed.
QString EstraiCampoSeparato(const QString& Lista, int Numero, const QString& Separatore,
                            bool TogliBlank);
// The field without its blanks.
QString EstraiCampoDaLista(const QString& Lista, int Numero, const QString& Separatore);
// The field as it stands, blanks kept.
QString EstraiCampoDaListaW(const QString& Lista, int Numero, const QString& Separatore);

QString TogliSpaziInCoda(const QString& Testo);
// The text with every apostrophe turned into the acute accent (U+00B4), as texts typed for
// the archive are stored and looked for.
QString ConAccentoAcuto(QString Testo);
// A text as a statement binds it: the empty text is no value (NULL).
QVariant TestoONull(const QString& Testo);
// A value read back as text, as an edit box shows it: NULL as the empty text, any other value
// as Qt writes it.
QString Testo(const QVariant& Valore);
// A typed text as the archive stores it: the apostrophe as the acute accent, the empty text
// NULL.
QVariant TestoDaMemorizzare(const QString& Testo);
QString TogliSpazi(const QString& Testo);
// A professional's code as the archive keeps it: a number of fewer than four digits typed
// ("1") is filled with zeros on the left ("0001"); any other text stays as it is.
QString CompletaCodiceProfessionista(const QString& Codice);
// Every CR and every LF becomes one blank (a CR LF pair gives two).
QString SostituisciACapoConSpazio(const QString& Testo);

// The next numbered name of a local work table: 'WORK05.DB' gives 'WORK06.DB', 'WORK99.DB'
// gives 'WORK100.DB', an unnumbered 'ANSWERS.DB' gives 'ANSWE01.DB'. Always upper case.
QString ProssimoNomeTabellaLocale(const QString& Nome);

} // namespace core
