#pragma once

// Pictures compared as a reader of a failure needs them: which pixels differ, where, and on
// which part of the drawing (a tooth, a symbol's cell), with both pictures saved in the test's
// output folder to be looked at.

#include <QImage>
#include <QPoint>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace test {

// The folder where the running test leaves files for whoever reads its failure:
// <build>/tests/uscita/<Suite>.<Test>/, made when first asked for.
QString CartellaUscita();

// The part of the drawing a pixel belongs to ("dente 16", "OC,CF"); empty for none.
using NomeZona = std::function<QString(const QPoint&)>;

// The two pictures are the same size with the same colour in every pixel (alpha aside). When
// they are not, the message says how many pixels differ, the rectangle they lie in, the zones
// they belong to and the first of them with both colours; the pictures are saved as
// <nome>_attesa.png and <nome>_ottenuta.png in the test's output folder.
::testing::AssertionResult StessaFigura(const QImage& attesa, const QImage& ottenuta,
                                        const QString& nome, const NomeZona& zona = {});

// The two pictures differ in some pixel. When they do not, the message says so and the picture
// is saved as <nome>.png in the test's output folder.
::testing::AssertionResult FigureDiverse(const QImage& una, const QImage& altra,
                                         const QString& nome);

} // namespace test
