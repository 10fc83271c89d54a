// The RTF writers: document head and tail, paragraphs with tab stops, escapes, continuation
// lines, fonts, pictures as metafile shapes, rich texts in the pure variant; the output is read
// back with our RTF reader.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTextDocument>

#include "TarnexPaths.h"
#include "platform/classes/Stream.h"
#include "platform/richtext/Rtf.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Metafile.h"
#include "tests/support/ExportSupport.h"
#include "tests/support/TestUtil.h"
#include "viewer/nrwExport.h"
#include "viewer/nrwPagePainter.h"

namespace {

// Literal bytes that tests in this file compare against: a document with no text goes from here
// straight to the "\par\r\n}" tail, while one with text continues with "\plain" and the font
// table. A change to the writer's head has to be repeated here.
const QByteArray Cabecalho =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1046\\deflangfe1053\\paperw12607\\paperh18216"
    "\\margl403\\margr403\\margt403\\margb203\\psz9";

// Copies the stream's bytes, so the result outlives the stream object. The length comes from
// Size(), as the memory is not treated as a terminated string. A null or differently typed stream
// gives the marker text, which then fails the caller's comparison instead of crashing it.
QByteArray Conteudo(TObject* Destino) {
    auto* M = dynamic_cast<TMemoryStream*>(Destino);
    if (M == nullptr)
        return QByteArray("<no memory stream>");
    return QByteArray(static_cast<const char*>(M->Memory()), static_cast<qsizetype>(M->Size()));
}

// The report exported into memory.
QByteArray Exportar(testutil::TExportPreview& P, TnrwExportType Tipo = nrwexRtf) {
    // The name is left empty because the result is read from memory: Conteudo accepts nothing but
    // a TMemoryStream.
    auto W = P.Writer(Tipo, QString());
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_TRUE(W->PrintReportTo());
    // The local holds ownership of the stream until Conteudo has copied it.
    const auto D = W->TakeDestino();
    return Conteudo(D.get());
}

// Braces balanced outside escapes, never closing below the document's own group.
bool ChavesBalanceadas(const QByteArray& Rtf) {
    // Depth of open groups. For "{\}}" it goes to 1, the escaped brace is skipped, and the last
    // brace brings it back to 0, so the text counts as balanced.
    int Nivel = 0;
    for (qsizetype I = 0; I < Rtf.size(); ++I) {
        const char C = Rtf.at(I);
        // Skips the byte after a backslash, so "\{", "\}" and "\\" never change the depth. For a
        // control word this skips just its first letter, which cannot be a brace.
        if (C == '\\') {
            ++I;
        } else if (C == '{') {
            ++Nivel;
        } else if (C == '}') {
            // Fails at once on a close with nothing open: "}{" ends at depth 0 too, and the final
            // test alone would accept it.
            if (--Nivel < 0)
                return false;
        }
    }
    return Nivel == 0;
}

// Plain text of the RTF as our reader sees it ("<refused: ...>" when it refuses it).
QString LerRtf(const QByteArray& Rtf) {
    QTextDocument Doc;
    // A refusal becomes ordinary text, so callers can test for the "<refused" prefix and print the
    // reason, and an exception does not end the whole test.
    try {
        rtl::RtfToDocument(Rtf, Doc);
    } catch (const std::exception& E) {
        return QStringLiteral("<refused: %1>").arg(QString::fromUtf8(E.what()));
    }
    return Doc.toPlainText();
}

// Pixels at 96 per inch to twips, then scaled to 91 %. The two roundings stay separate so the
// results match the writer's to the unit: 50 gives 750, then 682.5, then 683.
Integer Twips(Integer Pixels) {
    return rtl::MulDiv(rtl::MulDiv(Pixels, 1440, 96), 91, 100);
}

TEST(ExportRtfDocument, AnEmptyLetterReportIsTheHeadAndTheTail) {
    testutil::TExportPreview P;
    // Begin opens the recording and Finish closes it; exports come after Finish. No page is
    // started here, so neither writer has a line to put out.
    P.Begin();
    ASSERT_TRUE(P.Finish());
    EXPECT_EQ(Exportar(P), Cabecalho + "\\par\r\n}");
    EXPECT_EQ(Exportar(P, nrwexRtfPuro), Cabecalho + "\\par\r\n}");
}

// A small report pinned byte for byte: font table, a paragraph per line with its tab stops, the
// space before a line from the gap above it, style words, the page break.
TEST(ExportRtfDocument, MatchesTheGoldenFile) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    // The second argument is the line grid in pixels. Labels take left, top, right and bottom, so
    // tops 16 and 32 fall on neighbouring lines, and labels with the same top share a paragraph.
    W.StartPage(8, 16);
    W.Font("Courier New", 10);
    W.Label("Nome", 0, 16, 200, 32);
    W.Label("Valor", 400, 16, 600, 32, 2);
    W.Label("Ana", 0, 32, 200, 48);
    W.Label("12,50", 400, 32, 600, 48, 2);
    // The last argument is a set of style bits; 1 is bold, as the style word test below shows.
    W.Font("", 10, 1);
    // The line from 48 to 64 stays empty on purpose: this gap is what makes the writer put space
    // before the paragraph.
    W.Label("Total", 0, 64, 200, 80);
    W.Label("12,50", 400, 64, 600, 80, 1);
    W.EndPage();
    W.StartPage(8, 16);
    W.Font("", 8);
    W.Label("Fim", 0, 16, 200, 32);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    const QString Arquivo = testutil::TempPath("golden.rtf");
    ASSERT_TRUE(P.Export(nrwexRtf, Arquivo));
    QFile Saida(Arquivo);
    ASSERT_TRUE(Saida.open(QIODevice::ReadOnly));
    QFile Esperado(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/export/rtf_golden.rtf"));
    ASSERT_TRUE(Esperado.open(QIODevice::ReadOnly));
    const QByteArray Obtido = Saida.readAll();
    // On a mismatch the whole output is printed, which also helps when the fixture has to be
    // renewed after an intended change.
    EXPECT_EQ(Obtido, Esperado.readAll()) << Obtido.toStdString();
    EXPECT_EQ(P.Preview().ArquivosGerados, Arquivo);
    EXPECT_EQ(LerRtf(Obtido).count(QStringLiteral("12,50")), 2);
}

// One document per separator caption: each with its head, font table and tail, and page breaks
// only between its own pages.
TEST(ExportRtfDocument, SeparatedGroupsAreWholeDocuments) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    // Two pages in a row with the same caption must end up in one file, and the change to "B" must
    // start the next.
    for (const char* Grupo : {"A", "A", "B"}) {
        W.StartPage(8, 16);
        W.Caption(QString::fromLatin1(Grupo), QString());
        W.Font("Arial", 10);
        W.Label(QStringLiteral("grupo %1").arg(QLatin1String(Grupo)), 0, 16, 200, 32);
        W.EndPage();
    }
    ASSERT_TRUE(P.Finish());
    const QString Nome = testutil::TempPath("sep.rtf");
    // The last argument asks for separation by caption. The caption goes in front of the
    // extension, so "sep.rtf" becomes "sepA.rtf" and "sepB.rtf".
    ASSERT_TRUE(P.Export(nrwexRtf, Nome, true));
    const QString A = testutil::TempPath("sepA.rtf");
    const QString B = testutil::TempPath("sepB.rtf");
    // The generated names are joined in page order with the group separator and no trailing one.
    EXPECT_EQ(P.Preview().ArquivosGerados, A + nrwExport::SeparadorGrupos + B);
    struct TCaso {
        QString Arquivo;
        qsizetype Paginas;
        QByteArray Texto;
    };
    for (const TCaso& C : {TCaso{A, 2, "grupo A"}, TCaso{B, 1, "grupo B"}}) {
        QFile F(C.Arquivo);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly)) << C.Arquivo.toStdString();
        const QByteArray Rtf = F.readAll();
        // The second file must declare its font again. A writer that kept the "already declared"
        // state from the first group would fail here.
        EXPECT_TRUE(Rtf.startsWith(Cabecalho + "\\plain{\\fonttbl{\\f0\\fnil Arial;}}")) << Rtf.toStdString();
        EXPECT_TRUE(Rtf.endsWith("{\\tab " + C.Texto + "\\par}\r\n\\par\r\n}")) << Rtf.toStdString();
        // Breaks stand between pages, so two pages give one and a single page gives none.
        EXPECT_EQ(Rtf.count("\\page"), C.Paginas - 1) << Rtf.toStdString();
        EXPECT_EQ(Rtf.count(C.Texto), C.Paginas);
        EXPECT_TRUE(ChavesBalanceadas(Rtf));
    }
}

// Characters: RTF's own escaped, Windows-1252 as their byte, others as \uN?, control
// characters dropped; our reader gives the text back.
TEST(ExportRtfText, CharactersAreEscaped) {
    struct TCaso {
        QString Texto;
        QByteArray Rtf;
        QString Lido;
    };
    const std::vector<TCaso> Casos{
        {QStringLiteral("\\{}é"), "\\\\\\{\\}\\'e9", QStringLiteral("\\{}é")},
        {QStringLiteral("€ çÃ"), "\\'80 \\'e7\\'c3", QStringLiteral("€ çÃ")},
        {QStringLiteral("Ω"), "\\u937?", QStringLiteral("Ω")},
        {QString(QChar(0x9FA5)), "\\u-24667?", QString(QChar(0x9FA5))},
        {QStringLiteral("a\x01"
                        "b\tc\x1f"),
         "ab c", QStringLiteral("ab c")},
        {QStringLiteral("\"<script>&"), "\"<script>&", QStringLiteral("\"<script>&")},
    };
    // Through the hooks: the page store keeps Windows-1252 text only.
    testutil::TExportPreview P;
    P.Begin();
    ASSERT_TRUE(P.Finish());
    TnrwExportRtf W;
    // The call order matters for a writer driven by hand: preview first, then document, page,
    // texts, end of page, end of document, and only then the stream is taken.
    W.SetPreview(&P.Preview());
    W.StartDocument();
    W.StartPage();
    for (std::size_t K = 0; K < Casos.size(); ++K) {
        // Each case gets its own 16 pixel line, the first at top 16 and the second at 32, so that
        // no two share a paragraph and every text can be looked up as a complete group.
        const Integer Top = static_cast<Integer>(16 * (K + 1));
        W.WriteText(Casos[K].Texto, TRect(0, Top, 700, Top + 16));
    }
    W.FinishPage();
    W.FinishDocument();
    const auto D = W.TakeDestino();
    const QByteArray Rtf = Conteudo(D.get());
    const QString Lido = LerRtf(Rtf);
    for (const TCaso& C : Casos) {
        EXPECT_TRUE(Rtf.contains("{\\tab " + C.Rtf + "\\par}")) << C.Rtf.toStdString() << "\n"
                                                                << Rtf.toStdString();
        EXPECT_TRUE(Lido.contains(C.Lido)) << C.Rtf.toStdString() << "\n" << Lido.toStdString();
    }
    // The cast is needed because char may be signed: a byte of 0x80 or more would compare as
    // negative and fail for the wrong reason.
    for (const char B : Rtf)
        EXPECT_GE(static_cast<unsigned char>(B), 10) << "a control byte in the output";
}

// Tab stops by alignment; a stop at or left of the previous one moves 2 pixels past it.
TEST(ExportRtfText, TabStops) {
    // A is the alignment: 0 puts a left stop at the left edge, 1 a centre stop in the middle, 2 a
    // right stop at the right edge.
    struct TCaso {
        const char* Nome;
        SmallInt L1, R1, L2, R2;
        Byte A1, A2;
        QByteArray Tabs;
    };
    // In the first case both stops would be at 100, so the second moves to 102: 1365 and 1392
    // twips. In the second the centre of 100 to 200 is 150. In the third the left edge 200 lies
    // before the previous stop at 300, so it becomes 302.
    const TCaso Casos[] = {
        {"equal left", 100, 150, 100, 180, 0, 0, "\\tql\\tx1365\\tql\\tx1392"},
        {"center and right", 100, 200, 300, 500, 1, 2,
         "\\tqc\\tx" + QByteArray::number(Twips(150)) + "\\tqr\\tx" + QByteArray::number(Twips(500))},
        {"right edge past the next left", 0, 300, 200, 260, 2, 0,
         "\\tqr\\tx" + QByteArray::number(Twips(300)) + "\\tql\\tx" + QByteArray::number(Twips(302))},
    };
    for (const TCaso& C : Casos) {
        testutil::TExportPreview P;
        auto& W = P.Begin();
        W.StartPage(8, 16);
        W.Font("Courier New", 10);
        // Both labels have the same top and so form one paragraph, with their stops in the order
        // of the texts.
        W.Label("a", C.L1, 16, C.R1, 32, C.A1);
        W.Label("b", C.L2, 16, C.R2, 32, C.A2);
        W.EndPage();
        ASSERT_TRUE(P.Finish());
        const QByteArray Rtf = Exportar(P);
        EXPECT_TRUE(Rtf.contains("\\pard" + C.Tabs + "\r\n{\\tab a\\tab b\\par}")) << C.Nome << "\n"
                                                                                   << Rtf.toStdString();
    }
    // Ties the helper to the literal numbers of the first case, so an error in Twips cannot cancel
    // out in the other two, whose expected values come from it.
    EXPECT_EQ(Twips(100), 1365);
    EXPECT_EQ(Twips(102), 1392);
}

// Bits 1, 2, 4 and 8 stand for bold, italic, underline and strikeout. Styles are closed after each
// text, so "Y" starts with "\i" alone and inherits nothing from "X". The space after the last word
// only ends the control word; without it "\iY" would be read as a different one.
TEST(ExportRtfText, StyleWordsOpenInOrderAndCloseInReverse) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage(8, 16);
    W.Font("Arial", 10, 1 | 2 | 4 | 8);
    W.Label("X", 0, 16, 200, 32);
    W.Font("", 10, 2);
    W.Label("Y", 300, 16, 500, 32);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    EXPECT_TRUE(
        Exportar(P).contains("{\\tab\\b\\i\\ul\\striked1 X\\striked0\\ul0\\i0\\b0\\tab\\i Y\\i0\\par}"));
}

// A rule of "_" is as long as a box 3 % wider than the label allows, in whole characters.
TEST(ExportRtfText, RuleIsCutToTheBoxWidth) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage(8, 16);
    W.Font("Courier New", 10);
    // 300 characters are far more than a 100 pixel box can hold, so the cut is certain to take
    // place.
    W.Label(QString(300, u'_'), 0, 16, 100, 32);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    const QByteArray Rtf = Exportar(P);
    // Measured after the export on the painter's own canvas, as the expected count is only right
    // with the label's font selected there.
    const Integer Traco = P.Preview().Painter().Canvas()->TextWidth(QStringLiteral("_"));
    ASSERT_GT(Traco, 0);
    // Integer division drops the partial character: the 100 pixel box allows 103 pixels, so a
    // character 8 pixels wide would give 12 of them.
    const QByteArray Regua(rtl::MulDiv(100, 103, 100) / Traco, '_');
    EXPECT_TRUE(Rtf.contains("{\\tab " + Regua + "\\par}")) << Rtf.toStdString();
}

// The two paragraphs' texts of a label too wide for its box, two grid lines high: the part that
// fits ends its line; the rest waits for the next line with the texts before it, at its stop.
struct TContinuacao {
    QByteArray Primeira;  // the paragraph of the label's line
    QByteArray Segunda;   // the paragraph after it
    QByteArray Rtf;
    // Canvas widths (the label's font) of the part that fits and of it with one more character.
    Integer Largura = 0;
    // Together with Largura it shows that the cut is the longest possible: the first must be
    // within the limit and this one beyond it.
    Integer LarguraMais = 0;
};

// Exports "Nome" and a wide label on the same line, optionally with "Depois" below, and picks the
// two paragraphs out of the RTF. The text must be plain ASCII without braces or backslashes, since
// lengths in the output are used as lengths in Texto.
TContinuacao Continuar(const QString& Texto, bool ComProximaLinha) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage(8, 16);
    W.Font("Courier New", 10);
    W.Label("Nome", 0, 16, 100, 32);
    // 100 pixels wide and 32 high, two lines of the 16 pixel grid, which leaves room for a
    // continuation.
    W.Label(Texto, 200, 16, 300, 48);
    if (ComProximaLinha)
        W.Label("Depois", 400, 48, 500, 64);
    W.EndPage();
    EXPECT_TRUE(P.Finish());
    TContinuacao R;
    R.Rtf = Exportar(P);
    // Lines end in "\r\n"; splitting at "\n" leaves the "\r", which trimmed() removes below.
    const QList<QByteArray> Linhas = R.Rtf.split('\n');
    for (qsizetype K = 0; K < Linhas.size(); ++K) {
        if (Linhas[K].startsWith("{\\tab Nome")) {
            R.Primeira = Linhas[K].trimmed();
            for (qsizetype J = K + 1; J < Linhas.size(); ++J) {
                // Passes over lines that only set up the paragraph, such as "\pard" with its tab
                // stops. If no further paragraph follows, Segunda stays empty and the caller's
                // comparison fails.
                if (Linhas[J].startsWith("{") || Linhas[J].startsWith("\\sb")) {
                    R.Segunda = Linhas[J].trimmed();
                    break;
                }
            }
            // Stops at the first match, because the continuation paragraph starts with "Nome" as
            // well.
            break;
        }
    }
    static const QRegularExpression Cabe(QStringLiteral(R"(^\{\\tab Nome\\tab (.*)\\par\}$)"));
    // Without a match this is empty and both widths describe nothing useful; the caller checks the
    // match itself before it relies on them.
    const QString Parte = Cabe.match(QString::fromLatin1(R.Primeira)).captured(1);
    TCanvas* Canvas = P.Preview().Painter().Canvas();
    R.Largura = Canvas->TextWidth(Parte);
    // One character more than was written, taken from the source text. This works because the
    // written part is a prefix of it.
    R.LarguraMais = Canvas->TextWidth(Texto.left(Parte.size() + 1));
    return R;
}

TEST(ExportRtfContinuation, TheRestOfAWideLabelGoesToTheNextLine) {
    const QString Texto = QStringLiteral("Rua das Flores numero 1234 apartamento 56");
    // With a following line the rest is merged into that line's paragraph; without one it must
    // still be written before the document ends.
    for (const bool ComProximaLinha : {true, false}) {
        const TContinuacao C = Continuar(Texto, ComProximaLinha);
        SCOPED_TRACE(C.Rtf.toStdString());
        static const QRegularExpression Um(QStringLiteral(R"(^\{\\tab Nome\\tab (.*)\\par\}$)"));
        const auto M1 = Um.match(QString::fromLatin1(C.Primeira));
        ASSERT_TRUE(M1.hasMatch());
        const QString Cabe = M1.captured(1);
        ASSERT_FALSE(Cabe.isEmpty());
        // Makes sure the label really was cut; otherwise the checks on the rest would compare an
        // empty string.
        ASSERT_LT(Cabe.size(), Texto.size());
        // The longest start within 98 % of the box.
        EXPECT_LE(C.Largura, rtl::MulDiv(100, 98, 100));
        // The limit is 98 pixels for the 100 pixel box, so one more character has to exceed it.
        EXPECT_GT(C.LarguraMais, rtl::MulDiv(100, 98, 100));
        // A blank at the point of the cut is not carried to the start of the next line.
        const QString Resto = Texto.mid(Cabe.size()).trimmed();
        const QString Fim = ComProximaLinha ? QStringLiteral("\\tab Depois") : QString();
        EXPECT_EQ(QString::fromLatin1(C.Segunda), "{\\tab Nome\\tab " + Resto + Fim + "\\par}");
        // The waiting line brings its label's stop; the line's own stop follows it.
        const QByteArray Parada = "\\tql\\tx" + QByteArray::number(Twips(200));
        // The stops at 200 and 400 pixels come to 2730 and 5460 twips.
        const QByteArray Esperadas =
            ComProximaLinha ? Parada + "\\tql\\tx" + QByteArray::number(Twips(400)) : Parada;
        EXPECT_TRUE(C.Rtf.contains("\\pard" + Esperadas + "\r\n" + C.Segunda)) << Esperadas.toStdString();
        if (!ComProximaLinha) {
            // The rest is the last paragraph of the document, directly ahead of the tail.
            EXPECT_TRUE(C.Rtf.endsWith(C.Segunda + "\r\n\\par\r\n}"));
        }
        EXPECT_TRUE(ChavesBalanceadas(C.Rtf));
    }
}

TEST(ExportRtfContinuation, FurtherLinesOfATextWaitOnlyWhenTheLabelIsTaller) {
    struct TCaso {
        SmallInt Bottom;
        bool Espera;
    };
    // With a top of 16, a bottom of 48 gives two grid lines and 32 gives one. The box is 700
    // pixels wide, so width is not what decides here.
    for (const TCaso& C : {TCaso{48, true}, TCaso{32, false}}) {
        testutil::TExportPreview P;
        auto& W = P.Begin();
        W.StartPage(8, 16);
        W.Font("Courier New", 10);
        W.Label(QStringLiteral("Linha 1\r\n  Linha 2  "), 0, 16, 700, C.Bottom);
        W.EndPage();
        ASSERT_TRUE(P.Finish());
        const QByteArray Rtf = Exportar(P);
        EXPECT_TRUE(Rtf.contains("{\\tab Linha 1\\par}")) << Rtf.toStdString();
        // Compared with Espera instead of merely expected, so the same line also proves that the
        // second text line is absent when the label has a single line.
        EXPECT_EQ(Rtf.contains("{\\tab Linha 1\\par}\r\n{\\tab Linha 2\\par}\r\n\\par\r\n}"), C.Espera)
            << Rtf.toStdString();
        // Holds in both cases: the second line is either dropped or written with its blanks
        // trimmed.
        EXPECT_FALSE(Rtf.contains("  Linha 2"));
    }
}

// The font table once; the size word after "\plain"; back to 12 points a bare "\plain".
TEST(ExportRtfFonts, FontTableOnceAndSizes) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage(8, 16);
    W.Font("Arial", 10);
    W.Label("dez", 0, 16, 200, 32);
    W.Font("Times New Roman", 12);
    W.Label("doze", 0, 32, 200, 48);
    // Same size again: this must not add another "\plain", which is why three pieces are expected
    // below and not four.
    W.Font("", 12);
    W.Label("ainda doze", 0, 48, 200, 64);
    W.Font("", 14);
    W.Label("catorze", 0, 64, 200, 80);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    const QByteArray Rtf = Exportar(P);
    EXPECT_EQ(Rtf.count("\\fonttbl"), 1);
    EXPECT_FALSE(Rtf.contains("Times")) << "only the first face is declared";
    // Cuts the output at each "\plain". A piece starts 6 bytes after the match, the length of the
    // word, and runs to the next match; the last one takes everything left.
    const QList<QByteArray> Plain = [&] {
        QList<QByteArray> Partes;
        qsizetype De = Rtf.indexOf("\\plain");
        while (De >= 0) {
            const qsizetype Prox = Rtf.indexOf("\\plain", De + 6);
            Partes << Rtf.mid(De + 6, Prox < 0 ? -1 : Prox - De - 6);
            De = Prox;
        }
        return Partes;
    }();
    ASSERT_EQ(Plain.size(), 3) << Rtf.toStdString();
    // Each change comes while the line of the text before it is still being built.
    EXPECT_EQ(Plain[0], "{\\fonttbl{\\f0\\fnil Arial;}}\r\n\\viewkind1\\uc1\\pard\\f0\r\n\\fs20");
    // "\fs" counts half points, so 10 points are 20 and 14 are 28. 12 points are RTF's default of
    // 24 and need no size word.
    EXPECT_FALSE(Plain[1].startsWith("\\fs")) << Plain[1].toStdString();
    EXPECT_TRUE(Plain[1].contains("doze"));
    EXPECT_TRUE(Plain[2].startsWith("\\fs28")) << Plain[2].toStdString();
    // A font change lands before the line that was being built when it came.
    EXPECT_LT(Rtf.indexOf("\\fs28"), Rtf.indexOf("ainda doze"));
}

TEST(ExportRtfPictures, APictureIsAMetafileShape) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage(8, 16);
    TBitmap Imagem;
    Imagem.SetSize(30, 20);
    for (int Y = 0; Y < 20; ++Y) {
        // Every pixel gets its own colour, X in the low byte and Y in the next, so a flipped or
        // shifted picture cannot pass the comparison. The largest values, 232 and 228, fit in a
        // byte and do not spill into the neighbour.
        for (int X = 0; X < 30; ++X)
            Imagem.Canvas()->SetPixels(X, Y, TColor((X * 8) | (Y * 12) << 8 | 0x400000));
    }
    Int64 Inicio = 0;
    Integer Tamanho = 0;
    // The picture goes to the store first; the item only records the start and length that come
    // back through the references.
    ASSERT_TRUE(P.Preview().Store().SaveImage(Imagem, Inicio, Tamanho));
    TnrwItemRecord I;
    I.SetItemType(nrwItemImage);
    I.SetImageLeft(50);
    I.SetImageTop(100);
    I.SetImageRight(80);
    I.SetImageBottom(120);
    I.SetImageStart(Inicio);
    I.SetImageLength(Tamanho);
    W.Item(I);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    const QByteArray Rtf = Exportar(P);
    // The shape's edges are scaled twips: 50 pixels give 683 and 80 give 1092. The top, 956,
    // corresponds to 70 pixels, 30 less than the item's 100. "picw" and "pich" are hundredths of a
    // millimetre, 30 * 2540 / 96 = 794 and 20 * 2540 / 96 = 529, and the goals are unscaled twips,
    // 30 * 15 = 450 and 20 * 15 = 300.
    const QByteArray Forma =
        "{\\shp{\\*\\shpinst\\shpleft683\\shptop956\\shpright1092\\shpbottom1229\\shpfhdr0\\shpbxcolumn"
        "\\shpbxignore\\shpbypara\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz0\\shplid1026\r\n"
        "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}{\\sp{\\sn pib}"
        "{\\sv {\\pict\\wmetafile8\\picw794\\pich529\\picwgoal450\\pichgoal300 \r\n";
    const qsizetype Em = Rtf.indexOf(Forma);
    ASSERT_GE(Em, 0) << Rtf.left(1200).toStdString();
    const qsizetype Dados = Em + Forma.size();
    // Five braces close the picture, the value, the property, the instruction group and the shape;
    // the hex data lies between the two matches.
    const qsizetype Fim = Rtf.indexOf(" }}}}}", Dados);
    ASSERT_GT(Fim, Dados);
    const QByteArray Hex = Rtf.mid(Dados, Fim - Dados);
    EXPECT_EQ(Hex, Hex.toUpper());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(QString::fromLatin1(Hex)).hasMatch());
    QImage Lida;
    int Largura = 0;
    int Altura = 0;
    // The size read back is the metafile's own, in hundredths of a millimetre, not the pixel size
    // of the bitmap.
    ASSERT_TRUE(rtl::ReadMetafileBitmap(QByteArray::fromHex(Hex), Lida, &Largura, &Altura));
    EXPECT_EQ(Largura, 794);
    EXPECT_EQ(Altura, 529);
    // Both sides are brought to one format because QImage treats images of different formats as
    // unequal even when the colours agree.
    const QImage Original = Imagem.ToImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Lida.convertToFormat(QImage::Format_RGB32), Original);
    EXPECT_TRUE(ChavesBalanceadas(Rtf));
    EXPECT_FALSE(LerRtf(Rtf).startsWith(QStringLiteral("<refused")));
}

// Driven through the hooks: pictures over the cap and empty ones give the error paragraph.
TEST(ExportRtfPictures, APictureThatCannotBeMadeGivesTheErrorParagraph) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage(8, 16);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    struct TCaso {
        Integer Largura, Altura;
        QByteArray Codigo;
    };
    // 4001 x 4000 is 16,004,000 pixels and is expected to end in code 8; an empty picture ends in
    // code 13.
    for (const TCaso& C : {TCaso{4001, 4000, "8"}, TCaso{0, 0, "13"}}) {
        TnrwExportRtf Rtf;
        Rtf.SetPreview(&P.Preview());
        Rtf.StartDocument();
        Rtf.StartPage();
        // WriteImage receives only a rectangle and takes the picture from the preview's painter,
        // so the size has to be set before the call.
        P.Preview().Painter().Picture().SetSize(C.Largura, C.Altura);
        Rtf.WriteImage(TRect(10, 10, 50, 50));
        Rtf.FinishPage();
        Rtf.FinishDocument();
        const auto D = Rtf.TakeDestino();
        const QByteArray Saida = Conteudo(D.get());
        // The message covers several lines, so its start and its end are checked separately. No
        // picture group may be left half written between them.
        EXPECT_TRUE(Saida.contains("{\\tab ERRO: System Error.  Code: " + C.Codigo + ".\r\n"))
            << Saida.toStdString();
        EXPECT_TRUE(Saida.contains("MetafileHandle\\par}")) << Saida.toStdString();
        EXPECT_FALSE(Saida.contains("\\pict"));
        EXPECT_TRUE(Saida.endsWith("\\par\r\n}"));
        EXPECT_TRUE(ChavesBalanceadas(Saida));
    }
    P.Preview().Painter().Picture().SetSize(0, 0);
}

// Plain RTF draws the rich text's stored picture; pure RTF puts its own RTF in.
TEST(ExportRtfRichText, PureRtfEmbedsTheSourceWhilePlainRtfDrawsThePicture) {
    const QString Fonte =
        QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard Texto rico\\par}");
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage(8, 16);
    W.Font("Courier New", 10);
    W.Label("Antes", 0, 16, 100, 32);
    // The source is stored in two pieces, the first 20 characters and the remainder, with the same
    // index; only the second carries the mark for the last piece.
    for (const QString& Pedaco : {Fonte.left(20), Fonte.mid(20)}) {
        TnrwItemRecord T;
        T.SetItemType(nrwItemTextRichText);
        T.SetTextRichTextTextStart(W.Text(Pedaco));
        T.SetTextRichTextTextLength(static_cast<Integer>(Pedaco.size()));
        T.SetTextRichTextIndex(1);
        T.SetTextRichTextlast(Pedaco == Fonte.left(20) ? 0 : 1);
        W.Item(T);
    }
    TBitmap Imagem;
    Imagem.SetSize(8, 6);
    Int64 Inicio = 0;
    Integer Tamanho = 0;
    ASSERT_TRUE(P.Preview().Store().SaveImage(Imagem, Inicio, Tamanho));
    TnrwItemRecord R;
    R.SetItemType(nrwItemRichText);
    R.SetRichTextLeft(0);
    R.SetRichTextTop(16);
    R.SetRichTextRight(300);
    R.SetRichTextBottom(60);
    R.SetRichTextHeightEdit(44);
    // Links the drawn item to the text pieces stored above under index 1, while the image fields
    // point to its picture.
    R.SetRichTextRtfIndex(1);
    R.SetRichTextImageStart(Inicio);
    R.SetRichTextImageLength(Tamanho);
    W.Item(R);
    W.Label("Depois", 0, 64, 100, 80);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    // Fills the list only when it is still empty, so sources already there are not replaced.
    if (P.Preview().Painter().FTextRich.empty())
        P.Preview().Painter().FTextRich = {Fonte};

    const QByteArray Simples = Exportar(P, nrwexRtf);
    // The 8 x 6 picture by the same conversion: 212 x 159 hundredths of a millimetre, and goals of
    // 120 x 90 twips.
    EXPECT_TRUE(Simples.contains("{\\pict\\wmetafile8\\picw212\\pich159\\picwgoal120\\pichgoal90 \r\n"))
        << Simples.toStdString();
    EXPECT_FALSE(Simples.contains("Texto rico"));

    const QByteArray Puro = Exportar(P, nrwexRtfPuro);
    // The source's opening "{\rtf1\ansi\deff0" is replaced by "{\par" and the rest is kept as it
    // is. The result is a group nested in the paragraph that "Antes" had already opened.
    EXPECT_TRUE(Puro.contains("{\\tab Antes{\\par{\\fonttbl{\\f0 Arial;}}\\pard Texto rico\\par}\\par}"))
        << Puro.toStdString();
    EXPECT_FALSE(Puro.contains("\\pict"));
    for (const QByteArray& Rtf : {Simples, Puro}) {
        EXPECT_TRUE(ChavesBalanceadas(Rtf));
        EXPECT_TRUE(LerRtf(Rtf).contains(QStringLiteral("Depois"))) << LerRtf(Rtf).toStdString();
    }
    EXPECT_TRUE(LerRtf(Puro).contains(QStringLiteral("Texto rico")));
}

// A damaged source is closed so that the document's braces stay balanced.
struct TPuroComFonte : TnrwExportRtfPuro {
    // Leaves exactly one source in the list, so index 1 finds it and index 7 does not.
    void Fonte(const QString& S) { FTextRich = {S}; }
};

TEST(ExportRtfRichText, DamagedSourcesKeepTheDocumentBalanced) {
    // In turn: no RTF head and closes before opens, groups left open, too many closes with a lone
    // backslash at the end that would escape the next brace, and escaped braces that must not be
    // counted.
    const QString Fontes[] = {QStringLiteral("sem cabeçalho }}} texto {{{"), QStringLiteral("{\\rtf1\\x{{{"),
                              QStringLiteral("{\\rtf1\\ansi{}}}}}}\\"),
                              QStringLiteral("{\\rtf1\\ansi{\\}\\{")};
    testutil::TExportPreview P;
    P.Begin();
    ASSERT_TRUE(P.Finish());
    for (const QString& Fonte : Fontes) {
        TPuroComFonte Rtf;
        Rtf.SetPreview(&P.Preview());
        Rtf.StartDocument();
        Rtf.StartPage();
        Rtf.Fonte(Fonte);
        Rtf.WriteText(QStringLiteral("Antes"), TRect(0, 16, 100, 32));
        TnrwItemRecord R;
        R.SetItemType(nrwItemRichText);
        R.SetRichTextRtfIndex(1);
        Rtf.WriteRichText(R);
        R.SetRichTextRtfIndex(7);  // no such source: nothing
        Rtf.WriteRichText(R);
        Rtf.FinishPage();
        Rtf.FinishDocument();
        const auto D = Rtf.TakeDestino();
        const QByteArray Saida = Conteudo(D.get());
        EXPECT_TRUE(ChavesBalanceadas(Saida)) << Saida.toStdString();
        // Whatever the source looks like, the text before it is kept and the embedded part starts
        // the same way.
        EXPECT_TRUE(Saida.contains("{\\tab Antes{\\par{")) << Saida.toStdString();
        EXPECT_FALSE(LerRtf(Saida).startsWith(QStringLiteral("<refused"))) << Saida.toStdString();
    }
}

// Hostile texts, absurd rectangles and sizes, with and without a grid: the output stays valid RTF
// that our reader takes, every text that fits found in it.
TEST(ExportRtfHostile, OutputStaysValid) {
    QString Longo;
    // Numbered words make it visible how much of the text survives: "palavra800 " starts at
    // character 8690 of 10000, so finding it means that many continuation lines were written.
    for (int K = 0; Longo.size() < 10000; ++K)
        Longo += QStringLiteral("palavra%1 ").arg(K);
    Longo.truncate(10000);
    for (const Double Grade : {16.0, 0.0}) {
        testutil::TExportPreview P;
        auto& W = P.Begin();
        W.StartPage(8, Grade);
        // The face name contains the characters that structure a font table: braces, a semicolon
        // and a backslash. Style 15 sets all four style bits.
        W.Font("Fo}n{t;\\x", 10, 15);
        W.Label(Longo, 0, 16, 120, 48);
        W.Label(QStringLiteral("\\"), 200, 16, 300, 32);
        W.Label(QStringLiteral("{\\rtf1 mal}}}{"), 0, 32, 300, 48);
        W.Label(QStringLiteral("\x01\x02\r\n\x1b[0m\r\r\n\n\"<script>\""), 0, 48, 300, 96);
        // Left lies beyond right, and the coordinates come close to the limits of a 16-bit value.
        W.Label(QStringLiteral("fora"), 32000, -32000, -32000, 32000);
        W.Label(QStringLiteral("negativo"), -500, -20, -10, -4);
        // An extreme size, and on the next page a negative one; both must still give a document
        // that can be read.
        W.Font("", 32000);
        W.Label(QStringLiteral("enorme"), 0, 200, 300, 216);
        W.EndPage();
        W.StartPage(8, Grade);
        W.Font("Arial", -5);
        W.Label(QStringLiteral("ação €"), 0, 16, 120, 32);
        W.Label(Longo, 0, 32, 120, 64);
        W.EndPage();
        ASSERT_TRUE(P.Finish());
        for (const TnrwExportType Tipo : {nrwexRtf, nrwexRtfPuro}) {
            SCOPED_TRACE(Grade);
            const QByteArray Rtf = Exportar(P, Tipo);
            EXPECT_TRUE(ChavesBalanceadas(Rtf));
            EXPECT_TRUE(Rtf.startsWith(Cabecalho));
            EXPECT_TRUE(Rtf.endsWith("\\par\r\n}"));
            // An ordinary label after all the extreme ones, to show that they do not disturb the
            // text that follows.
            EXPECT_TRUE(Rtf.contains("{\\tab a\\'e7\\'e3o \\'80\\par}")) << Rtf.left(3000).toStdString();
            const QString Lido = LerRtf(Rtf);
            EXPECT_FALSE(Lido.startsWith(QStringLiteral("<refused"))) << Lido.toStdString();
            EXPECT_TRUE(Lido.contains(QStringLiteral("palavra0")));
            // Without a grid every label is one line high: the rest of a long text and the further
            // lines of a text are dropped.
            EXPECT_EQ(Lido.contains(QStringLiteral("palavra800 ")), Grade > 0) << Lido.toStdString();
            EXPECT_EQ(Lido.contains(QStringLiteral("\"<script>\"")), Grade > 0) << Lido.toStdString();
            for (const char B : Rtf) {
                const auto U = static_cast<unsigned char>(B);
                // Only printable ASCII and line ends are allowed; every other character has to
                // arrive as an escape. The loop stops at the first offender so that the log is not
                // flooded.
                const bool Ok = U == '\r' || U == '\n' || (U >= 32 && U < 127);
                EXPECT_TRUE(Ok) << int(U);
                if (!Ok)
                    break;
            }
            // Twips stay in the 16-bit store's range.
            static const QRegularExpression Numero(QStringLiteral(R"(\\(?:tx|sb|fs)(-?\d+))"));
            for (auto It = Numero.globalMatch(QString::fromLatin1(Rtf)); It.hasNext();) {
                const qint64 N = It.next().captured(1).toLongLong();
                // The largest 16-bit coordinate, 32767 pixels, becomes 491505 and after scaling
                // about 447270, which is below this bound. A size of 32000 points gives 64000 half
                // points.
                EXPECT_LE(std::abs(N), 500000);
            }
        }
    }
}

}  // namespace
