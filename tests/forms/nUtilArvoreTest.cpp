// Category texts: one level read into order, text and separator, and paths shown without them.
#include <gtest/gtest.h>

#include <QString>

#include "forms/nUtilAction.h"
#include "forms/nUtilArvore.h"

namespace {

// Each row goes through SepararPaiInfo and is compared field by field; the level text follows
// every check, so a failing row names itself in the output.
TEST(nUtilArvore, SepararPaiInfoReadsOrderTextAndSeparator) {
    struct TCaso {
        QString Nivel;
        TnPaiInfo Esperado;
    };
    // In "100 -Seqüências" the integer before the first blank gives order 100, that one blank is
    // dropped, and the leading "-" becomes the separator flag. "-5 Antes" shows that a minus
    // belonging to an integer is a sign, not a separator. When the part before the blank is no
    // integer, or is too large for one like 99999999999, the whole text stays and the order is 0.
    const TCaso Casos[] = {
        {QStringLiteral("100 Relatórios"), {QStringLiteral("Relatórios"), 100, false}},
        {QStringLiteral("100 -Seqüências"), {QStringLiteral("Seqüências"), 100, true}},
        {QStringLiteral("Sem Categoria"), {QStringLiteral("Sem Categoria"), 0, false}},
        {QStringLiteral("010"), {QString(), 10, false}},
        {QStringLiteral("-Outros"), {QStringLiteral("Outros"), 0, true}},
        {QStringLiteral("20 --Dois"), {QStringLiteral("-Dois"), 20, true}},   // one "-" only
        {QStringLiteral("-5 Antes"), {QStringLiteral("Antes"), -5, false}},
        {QStringLiteral("1x Item"), {QStringLiteral("1x Item"), 0, false}},   // no integer
        {QStringLiteral("99999999999 Grande"), {QStringLiteral("99999999999 Grande"), 0, false}},
        {QStringLiteral("30  Dois brancos"), {QStringLiteral(" Dois brancos"), 30, false}},
        {QString(), {QString(), 0, false}},
    };
    for (const TCaso& C : Casos) {
        const TnPaiInfo Info = nUtilArvore::SepararPaiInfo(C.Nivel);
        // A null and an empty QString both convert to "", so this check does not tell them apart.
        EXPECT_EQ(Info.Text.toStdString(), C.Esperado.Text.toStdString()) << C.Nivel.toStdString();
        EXPECT_EQ(Info.OrdemIndex, C.Esperado.OrdemIndex) << C.Nivel.toStdString();
        EXPECT_EQ(Info.Separador, C.Esperado.Separador) << C.Nivel.toStdString();
    }
}

TEST(nUtilArvore, PathsLoseTheirOrderNumbers) {
    struct TCaso {
        QString Caminho;
        QString SemOrdem;
        QString Formatado;
    };
    // One trailing backslash adds no level, but an empty level between two backslashes is kept,
    // which is why the formatted text has two blanks in the middle.
    const TCaso Casos[] = {
        {QStringLiteral("100 Relatórios\\100 -Seqüências"), QStringLiteral("Relatórios\\Seqüências"),
         QStringLiteral("Relatórios \\ Seqüências")},
        {QStringLiteral("010 Cadastros\\"), QStringLiteral("Cadastros"), QStringLiteral("Cadastros")},
        {QStringLiteral("A\\\\B"), QStringLiteral("A\\\\B"), QStringLiteral("A \\  \\ B")},
        {QString(), QString(), QString()},
    };
    for (const TCaso& C : Casos) {
        EXPECT_EQ(nUtilArvore::RemoverOrdemCaminho(C.Caminho).toStdString(), C.SemOrdem.toStdString());
        // The raw path is passed here too, so the formatting has to drop order numbers and "-"
        // marks by itself.
        EXPECT_EQ(nUtilAction::FormatarCaminhoCategoria(C.Caminho).toStdString(), C.Formatado.toStdString());
    }
}

}  // namespace
