#pragma once

// The documents window's commands that split a document among professionals: "Aggiungi
// &Timbro" and "A&zzera tutto" on the body page, "Riparti&zioni" on the view frame.

class QString;

namespace documents {

class TFinestraFatture;
class TTestoFatture;

// Wires the three commands to the window's buttons (once the body page exists).
void CollegaTimbri(TFinestraFatture& finestra);
// "Aggiungi &Timbro": a multiple-stamp template chosen in its window applied to the body.
void AggiungiTimbro(TFinestraFatture& finestra, TTestoFatture& testo);
// "A&zzera tutto": the body emptied, and a split document's internal documents with it.
void AzzeraTutto(TFinestraFatture& finestra, TTestoFatture& testo);
// "Riparti&zioni": the split window on the current document; the list read again after.
void Ripartizioni(TFinestraFatture& finestra);

} // namespace documents
