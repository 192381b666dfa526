#pragma once

// "Elaborazione Campi Visibili" of the local window: the archive window's dialog over the
// fields of the local tables the definition reads (the starting table and its linked tables,
// each in the folder its row names).

#include "query/finestre/dialoghi_tabelle.h"

namespace query {

class TFunzQuerForm;

class TCampiVisForm : public TIBCamVisForm
{
    Q_OBJECT

public:
    TCampiVisForm(TFunzQuerForm& motore, const QString& ditta, const TDefinizione& definizione,
                  QWidget* parent = nullptr);
};

} // namespace query
