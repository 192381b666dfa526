#pragma once

// TFinestraFatture: the documents window as its parts see it (the body and chart pages, the
// popup commands, the stamps, the print checks, the suggested services and therapy plans).
// TFattureForm implements it; a part includes this header and never the window's, so that the
// window can include its parts without the parts including it back.

#include "core/windows/finestra_record.h"

#include <QString>

namespace core {
class TDataModuleKestrumF;
class TDataSetQuery;
class TUsoDataModuleKestrumF;
} // namespace core

namespace documents {

class TDatiDocumenti;
class TFrameFattureEdit1;
class TFrameFattureEdit2;
class TTestoFatture;

class TFinestraFatture : public core::TFinestraRecord
{
public:
    static constexpr int kCodiceProgetto = 511;

    using TFinestraRecord::TFinestraRecord;

    // The series (0 to 4) the window keeps.
    virtual int Serie() const = 0;
    virtual TDatiDocumenti* Dati() const = 0;
    virtual core::TDataModuleKestrumF* DataModuleKestrumF() const = 0;
    virtual const core::TUsoDataModuleKestrumF* Uso() const = 0;
    // Series 4: the professional whose invoices the window keeps.
    virtual QString Professionista() const = 0;
    // The document's lock in its series: (id, true) takes it, (id, false) releases it.
    virtual bool Blocca(const QString& id, bool blocca) = 0;
    // "&Memorizza" of the header page: false when nothing was saved.
    virtual bool MemorizzaDocumento() = 0;
    // The professional's own number of the current document (series 4): true when a new
    // number was written.
    virtual bool GestisciNFTProf() = 0;

    using TFinestraRecord::Riapri;
    using TFinestraRecord::SettaPagina;

    // The body page ("Testo"), outer page 2.
    TTestoFatture* TestoFatture = nullptr;
    TFrameFattureEdit1* FrameFattureEdit1_1 = nullptr;
    TFrameFattureEdit2* FrameFattureEdit2_1 = nullptr;
    core::TDataSetQuery* QueryFatture = nullptr;
};

} // namespace documents
