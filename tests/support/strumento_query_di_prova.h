#pragma once

// A stand-in for the query tool behind the core's seam, for the tests of its callers: each
// opening appends the request it was given, one line separated by "|", to a file, so a test
// sees what reached the tool. Put back as it was when it goes.

#include "core/grid/strumento_query.h"
#include "platform/db/database.h"

#include <QFile>

namespace test {

class StrumentoQueryDiProva
{
public:
    explicit StrumentoQueryDiProva(const QString& esito)
        : prima_(core::InstallaStrumentoQuery([esito](const core::TRichiestaQuery& r) {
              QFile f(esito);
              if (!f.open(QIODevice::Append))
                  return;
              const QStringList campi{
                  r.Tabella,          r.BaseDati ? r.BaseDati->name() : QString(),
                  r.DirectoryBin,     r.DirectoryLavoro,
                  r.Sezione,          QString::number(r.EseguiSubito ? 1 : 0),
                  r.FileImpostazioni, QString::number(r.Utente)};
              f.write((campi.join(QLatin1Char('|')) + QLatin1Char('\n')).toUtf8());
          }))
    {
    }
    ~StrumentoQueryDiProva() { core::InstallaStrumentoQuery(prima_); }
    StrumentoQueryDiProva(const StrumentoQueryDiProva&) = delete;
    StrumentoQueryDiProva& operator=(const StrumentoQueryDiProva&) = delete;

private:
    core::TStrumentoQuery prima_;
};

} // namespace test
