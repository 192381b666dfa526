#pragma once

// The documents window's commands that split a document among professionals: "Aggiungi
// &Timbro" and "A&zzera tutto" on the body page, "Riparti&zioni" on the view frame.

class QString;

namespace documents {

class TFattureForm;
class TTestoFatture;

// Wires the three commands to the window's buttons (once the body page exists).
void CollegaTimbri(TFattureForm& finestra);
// "Aggiungi &Timbro": a multiple-stamp template chosen in its window applied to the body.
void AggiungiTimbro(TFattureForm& finestra, TTestoFatture& testo);
// "A&zzera tutto": the body emptied, and a split document's internal documents with it.
void AzzeraTutto(TFattureForm& finestra, TTestoFatture& testo);
// "Riparti&zioni": the split window on the current document; the list read again after.
void Ripartizioni(TFattureForm& finestra);

} // namespace documents
