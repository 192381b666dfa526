#pragma once

// The one renderer: lays the data out on the pages of a project and paints them on any
// QPainter device (the preview's printer, a printer, a PDF writer). The acute accent the
// archive stores for a typed apostrophe is painted as the apostrophe.

#include "siblings/wumo/dati.h"
#include "siblings/wumo/progetto.h"

#include <QList>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;

namespace wumo {

class Caratteri;

struct Pagina
{
    int documento = 0;
    int numero = 1; // within its document
    int totale = 1; // pages of its document
    int primaRiga = 0;
    int righe = 0;      // rows of the document printed on this page
    bool piede = false; // the table's footer lines close this page
    // A row that flows over pages: the part of the first row already printed before this
    // page, and where the last row is cut for the next page (mm from the row's top; negative
    // when the last row ends on this page).
    double daPrima = 0;
    double finoUltima = -1;
};

class Impaginatore
{
public:
    // Called now and then with (done, total); answers false to stop (the user cancelled).
    using Avanzamento = std::function<bool(int fatti, int totale)>;

    Impaginatore(const Progetto& progetto, const DatiStampa& dati);
    ~Impaginatore();
    Impaginatore(const Impaginatore&) = delete;
    Impaginatore& operator=(const Impaginatore&) = delete;

    // Lays the pages out for the device's resolution. False when stopped.
    bool Impagina(QPaintDevice& dispositivo, const Avanzamento& avanzamento = {});
    const QList<Pagina>& Pagine() const { return pagine_; }

    // Paints one page (the painter is open on the device the pages were laid out for).
    void Disegna(QPainter& p, const Pagina& pagina) const;

    // Prints every page (or the printer's page range) on a device: a new page between
    // pages. False when stopped or when the device could not be painted.
    bool Stampa(QPagedPaintDevice& dispositivo, int daPagina, int aPagina,
                const Avanzamento& avanzamento = {});

private:
    double AltezzaRiga(const RigaTabella& riga, const Documento& d, int indice) const;
    double AltezzaRighe(const QList<RigaTabella>& righe, const Documento& d, int indice) const;
    double DisegnaRiga(QPainter& p, const RigaTabella& riga, const Documento& d, int indice,
                       double y, double limite, const Pagina& pagina, double da = 0,
                       double fino = -1) const;
    // Where a row that flows over pages is cut: the lowest end of a text line (mm from the
    // row's top) not past da + spazio; da when not even one line fits.
    double Taglio(const Documento& d, int indice, double da, double spazio) const;
    // Conditions on the data: of a line (on its row's fields, then the document's variables)
    // and of an object (on the variables).
    bool Passa(const std::optional<Confronto>& c, const Documento& d, int indice) const;
    bool RigaVisibile(const RigaTabella& r, const Documento& d, int indice) const;
    QString Valore(const Testo& t, const Documento& d, int indice, const Pagina& pagina) const;

    const Progetto& progetto_;
    const DatiStampa& dati_;
    QList<Pagina> pagine_;
    double mm_ = 1; // device pixels per millimetre
    QPaintDevice* dispositivo_ = nullptr;
    std::unique_ptr<Caratteri> caratteri_; // fonts measured on the device
};

} // namespace wumo
