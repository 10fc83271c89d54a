// The PDF writer: page geometry, text breaking and justification, fonts and colours, shapes,
// pictures and rich texts, memory output and hostile input. The documents are read back with
// qpdf, pdfinfo, pdftotext, pdfimages and pdftoppm, and their content streams parsed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "TarnexPaths.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilCripto.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/Stream.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Numbers.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/ExportSupport.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "viewer/nAssinadorPDF_U.h"
#include "viewer/nRichEditPrinter_U.h"
#include "viewer/nrwExport.h"
#include "viewer/nrwPagePainter.h"
#include "viewer/nrwPageStore.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

struct TSaida {
    int Codigo = -1;
    QString Texto;
    QString Erro;
};

// A tool of poppler-utils or qpdf: its exit code and outputs.
TSaida Rodar(const QString& Programa, const QStringList& Argumentos) {
    QProcess P;
    P.start(Programa, Argumentos);
    TSaida R;
    if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit) {
        R.Erro = QStringLiteral("<%1 did not run>").arg(Programa);
        return R;
    }
    R.Codigo = P.exitCode();
    R.Texto = QString::fromUtf8(P.readAllStandardOutput());
    R.Erro = QString::fromLatin1(P.readAllStandardError());
    return R;
}

// Bytes of a PDF given to the tools through a file.
QString Gravar(const QByteArray& Pdf, const QString& Nome) {
    const QString Arquivo = testutil::TempPath(Nome);
    testutil::WriteAll(Arquivo, Pdf);
    return Arquivo;
}

// qpdf --check finds nothing wrong.
void EsperarPdfValido(const QString& Arquivo) {
    const TSaida R = Rodar(QStringLiteral("qpdf"), {QStringLiteral("--check"), Arquivo});
    EXPECT_EQ(R.Codigo, 0) << S(R.Texto + R.Erro);
    EXPECT_TRUE(R.Texto.contains(QStringLiteral("No syntax or stream encoding errors found"))) << S(R.Texto);
    EXPECT_FALSE(R.Erro.contains(QStringLiteral("WARNING"))) << S(R.Erro);
}

QString Info(const QString& Arquivo) {
    return Rodar(QStringLiteral("pdfinfo"), {Arquivo}).Texto;
}

QString TextoLayout(const QString& Arquivo) {
    return Rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Arquivo, QStringLiteral("-")})
        .Texto;
}

// The lines of the text as pdftotext lays them out, trimmed, empty ones left out.
QStringList Linhas(const QString& Arquivo) {
    QStringList R;
    for (const QString& L : TextoLayout(Arquivo).split(QLatin1Char('\n'))) {
        if (!L.trimmed().isEmpty()) {
            R << L.trimmed();
        }
    }
    return R;
}

// The document in qpdf's QDF form (streams uncompressed, one object after another).
QString Qdf(const QString& Arquivo) {
    const QString Saida = Arquivo + QStringLiteral(".qdf");
    const TSaida R =
        Rodar(QStringLiteral("qpdf"),
              {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), Arquivo, Saida});
    EXPECT_EQ(R.Codigo, 0) << S(R.Erro);
    return QString::fromLatin1(testutil::ReadAll(Saida));
}

// The content stream of every page, from the QDF form.
QStringList ConteudosDasPaginas(const QString& Arquivo) {
    const QString Doc = Qdf(Arquivo);
    QStringList R;
    static const QRegularExpression Marca(QStringLiteral("%% Contents for page \\d+"));
    for (auto It = Marca.globalMatch(Doc); It.hasNext();) {
        const auto M = It.next();
        const qsizetype Inicio = Doc.indexOf(QStringLiteral("stream\n"), M.capturedEnd());
        const qsizetype Fim = Doc.indexOf(QStringLiteral("endstream"), Inicio);
        if (Inicio < 0 || Fim < 0) {
            break;
        }
        R << Doc.mid(Inicio + 7, Fim - Inicio - 7);
    }
    return R;
}

// One operator of a content stream and its operands (strings decoded, arrays as written).
struct TOp {
    QString Nome;
    QStringList Args;
    double Num(int K) const { return Args.value(K).toDouble(); }
};

std::vector<TOp> Operadores(const QString& Conteudo) {
    std::vector<TOp> R;
    QStringList Pilha;
    const qsizetype N = Conteudo.size();
    qsizetype I = 0;
    while (I < N) {
        const QChar C = Conteudo[I];
        if (C.isSpace()) {
            ++I;
        } else if (C == QLatin1Char('(')) {
            QString Texto;
            int Nivel = 1;
            ++I;
            while (I < N && Nivel > 0) {
                QChar D = Conteudo[I++];
                if (D == QLatin1Char('\\') && I < N) {
                    const QChar E = Conteudo[I++];
                    if (E.isDigit()) {
                        QString Oct(E);
                        while (Oct.size() < 3 && I < N && Conteudo[I].isDigit()) {
                            Oct += Conteudo[I++];
                        }
                        Texto += QChar(Oct.toInt(nullptr, 8));
                    } else if (E == QLatin1Char('n')) {
                        Texto += QLatin1Char('\n');
                    } else if (E == QLatin1Char('r')) {
                        Texto += QLatin1Char('\r');
                    } else {
                        Texto += E;
                    }
                    continue;
                }
                if (D == QLatin1Char('(')) {
                    ++Nivel;
                } else if (D == QLatin1Char(')') && --Nivel == 0) {
                    break;
                }
                Texto += D;
            }
            Pilha << Texto;
        } else if (C == QLatin1Char('[') || C == QLatin1Char('<')) {
            const QChar Fecha = C == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('>');
            const qsizetype Fim = Conteudo.indexOf(Fecha, I);
            const qsizetype Ate = Fim < 0 ? N : Fim + 1;
            Pilha << Conteudo.mid(I, Ate - I).simplified();
            I = Ate;
        } else {
            qsizetype J = I;
            while (J < N && !Conteudo[J].isSpace() && Conteudo[J] != QLatin1Char('(') &&
                   Conteudo[J] != QLatin1Char('[') && Conteudo[J] != QLatin1Char('<')) {
                ++J;
            }
            const QString Palavra = Conteudo.mid(I, J - I);
            I = J;
            bool Numero = false;
            Palavra.toDouble(&Numero);
            if (Numero || Palavra.startsWith(QLatin1Char('/'))) {
                Pilha << Palavra;
            } else {
                R.push_back({Palavra, Pilha});
                Pilha.clear();
            }
        }
    }
    return R;
}

QStringList Nomes(const std::vector<TOp>& Ops) {
    QStringList R;
    for (const TOp& O : Ops) {
        R << O.Nome;
    }
    return R;
}

// The texts shown, in order.
QStringList Textos(const std::vector<TOp>& Ops) {
    QStringList R;
    for (const TOp& O : Ops) {
        if (O.Nome == QLatin1String("Tj")) {
            R << O.Args.value(0);
        }
    }
    return R;
}

// Maps of the writer at 96 pixels per inch, letter paper (1056 pixels high).
double X(double x) {
    return x / 1000 * 748;
}
double Y(double y) {
    return (1056 - y + 25) / 1000 * 749 - 20;
}

// The PDF writer run over the preview's report, uncompressed: into File, or into memory with
// no file name. The bytes written.
QByteArray Exportar(testutil::TExportPreview& P, const QString& Arquivo = QString()) {
    TnrwExportPDF W;
    W.SetComprimir(false);
    W.SetPreview(&P.Preview());
    W.SetFileName(Arquivo);
    P.Preview().ArquivosGerados.clear();
    EXPECT_TRUE(W.PrintReportTo());
    if (Arquivo.isEmpty()) {
        const auto D = W.TakeDestino();
        auto* M = dynamic_cast<TMemoryStream*>(D.get());
        if (M == nullptr) {
            ADD_FAILURE() << "no memory stream";
            return {};
        }
        return QByteArray(static_cast<const char*>(M->Memory()), static_cast<qsizetype>(M->Size()));
    }
    return testutil::ReadAll(Arquivo);
}

// A report of one page made by Fill, exported; the file's name.
template <class F>
QString UmaPagina(testutil::TExportPreview& P, const QString& Nome, F Fill) {
    auto& W = P.Begin();
    W.StartPage(8, 16);
    Fill(W);
    W.EndPage();
    EXPECT_TRUE(P.Finish());
    const QString Arquivo = testutil::TempPath(Nome);
    Exportar(P, Arquivo);
    return Arquivo;
}

void Forma(testutil::TPageStoreWriter& W, char16_t Tipo, SmallInt L, SmallInt T, SmallInt R, SmallInt B,
           TPenStyle Estilo, Integer Caneta = 0, Integer Pincel = clNone, SmallInt Largura = 1) {
    TnrwItemRecord I;
    I.SetItemType(nrwItemShape);
    I.SetShapeType(QChar(Tipo));
    I.SetShapeLeft(L);
    I.SetShapeTop(T);
    I.SetShapeRight(R);
    I.SetShapeBottom(B);
    I.SetPenStyle(static_cast<Byte>(Estilo));
    I.SetPenColor(Caneta);
    I.SetPenWidth(Largura);
    I.SetBrushColor(Pincel);
    I.SetPenMode(static_cast<Byte>(pmCopy));
    W.Item(I);
}

void Imagem(testutil::TPageStoreWriter& W, TBitmap& Bmp, SmallInt L, SmallInt T, SmallInt R, SmallInt B) {
    Int64 Inicio = 0;
    Integer Tamanho = 0;
    ASSERT_TRUE(W.Store().SaveImage(Bmp, Inicio, Tamanho));
    TnrwItemRecord I;
    I.SetItemType(nrwItemImage);
    I.SetImageLeft(L);
    I.SetImageTop(T);
    I.SetImageRight(R);
    I.SetImageBottom(B);
    I.SetImageStart(Inicio);
    I.SetImageLength(Tamanho);
    W.Item(I);
}

void Quadro(TBitmap& B, int Largura, int Altura) {
    B.SetSize(Largura, Altura);
    for (int Yp = 0; Yp < Altura; ++Yp) {
        for (int Xp = 0; Xp < Largura; ++Xp) {
            B.Canvas()->SetPixels(Xp, Yp, TColor((Xp * 8) | (Yp * 12) << 8 | 0x400000));
        }
    }
}

// ---- Geometry ------------------------------------------------------------------------------------

// Letter paper is 612 x 792 points at every screen resolution, one PDF page per report page, and
// a label's left edge lands at the same place.
TEST(ExportPdfGeometry, LetterPagesAtEveryResolution) {
    for (const Integer Ppi : {96, 72, 120, 144}) {
        SCOPED_TRACE(Ppi);
        testutil::TExportPreview P;
        rtl::Screen().SetPixelsPerInch(Ppi);
        auto& W = P.Begin();
        for (int K = 1; K <= 3; ++K) {
            W.StartPage(8, 16);
            W.Font("Courier New", 10);
            W.Label(QStringLiteral("Pagina%1").arg(K), 98, 100, 400, 116);
            W.EndPage();
        }
        ASSERT_TRUE(P.Finish());
        const QString Arquivo = testutil::TempPath(QStringLiteral("geo%1.pdf").arg(Ppi));
        Exportar(P, Arquivo);
        EsperarPdfValido(Arquivo);
        const QString I = Info(Arquivo);
        EXPECT_TRUE(
            I.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts \\(letter\\)"))))
            << S(I);
        EXPECT_TRUE(I.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << S(I);
        const QStringList Conteudos = ConteudosDasPaginas(Arquivo);
        ASSERT_EQ(Conteudos.size(), 3);
        for (int K = 0; K < 3; ++K) {
            const std::vector<TOp> Ops = Operadores(Conteudos[K]);
            EXPECT_EQ(Textos(Ops), QStringList{QStringLiteral("Pagina%1").arg(K + 1)});
            for (const TOp& O : Ops) {
                if (O.Nome == QLatin1String("Tm")) {
                    // 1 inch from the left (store units at 96 ppi), whatever the screen (the
                    // 2 pixels the map takes off are screen pixels).
                    EXPECT_NEAR(O.Num(4), X(96), 1.1);
                }
            }
        }
    }
}

// ---- Text ----------------------------------------------------------------------------------------

// Line breaking in boxes of Courier 10 (6 points a character, 13 pixels a line).
TEST(ExportPdfText, BreaksAtBlanksAndHyphensAndDropsWhatDoesNotFit) {
    struct TCaso {
        const char* Nome;
        QString Texto;
        SmallInt Largura, Altura;
        QStringList Linhas;
    };
    const std::vector<TCaso> Casos{
        {"two words, two lines", QStringLiteral("Total geral"), 50, 28, {"Total", "geral"}},
        {"two words, one line", QStringLiteral("Total geral"), 50, 14, {"Total"}},
        {"hyphen", QStringLiteral("well-known term"), 58, 42, {"well-", "known", "term"}},
        {"everything fits", QStringLiteral("Total geral"), 200, 14, {"Total geral"}},
        {"a word wider than the box", QStringLiteral("Contabilidade geral"), 40, 42, {"Cont"}},
        {"CR LF ends a line", QStringLiteral("um\r\ndois"), 200, 28, {"um", "dois"}},
        {"an empty paragraph", QStringLiteral("um\r\n\r\ndois\r\ntres"), 200, 42, {"um", "dois"}},
        {"a rule takes the label", QStringLiteral("________________ fim"), 60, 42, {"_______"}},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        testutil::TExportPreview P;
        const QString Arquivo =
            UmaPagina(P, QStringLiteral("quebra.pdf"), [&](testutil::TPageStoreWriter& W) {
                W.Font("Courier New", 10);
                W.Label(C.Texto, 100, 100, SmallInt(100 + C.Largura), SmallInt(100 + C.Altura));
            });
        EsperarPdfValido(Arquivo);
        EXPECT_EQ(Linhas(Arquivo), C.Linhas);
    }
}

// Each line of a box is drawn one font height below the last, at the box's left edge.
TEST(ExportPdfText, LinesGoDownByTheFontHeight) {
    testutil::TExportPreview P;
    const QString Arquivo = UmaPagina(P, QStringLiteral("desce.pdf"), [](testutil::TPageStoreWriter& W) {
        W.Font("Courier New", 10);
        W.Label(QStringLiteral("Total geral"), 100, 100, 150, 128);
    });
    const std::vector<TOp> Ops = Operadores(ConteudosDasPaginas(Arquivo).value(0));
    std::vector<double> Ys;
    for (const TOp& O : Ops) {
        if (O.Nome == QLatin1String("Tm")) {
            EXPECT_NEAR(O.Num(4), X(98), 0.01);
            Ys.push_back(O.Num(5));
        }
    }
    ASSERT_EQ(Ys.size(), 2u);
    EXPECT_NEAR(Ys[0] - Ys[1], Y(100) - Y(113), 0.01);
}

// Justified labels: blanks inserted from the right until the line fills the box; a single word
// ending a paragraph stays left-aligned and as it is; alignments right and centre.
TEST(ExportPdfText, JustificationAndAlignment) {
    testutil::TExportPreview P;
    const QString Arquivo = UmaPagina(P, QStringLiteral("just.pdf"), [](testutil::TPageStoreWriter& W) {
        W.Font("Courier New", 10);
        W.Label(QStringLiteral("uma frase curta"), 100, 100, 300, 116, 7);
        W.Label(QStringLiteral("fim\r\nnova"), 100, 200, 300, 232, 7);
        W.Label(QStringLiteral("direita"), 100, 300, 300, 316, 2);
        W.Label(QStringLiteral("meio"), 100, 400, 300, 416, 1);
    });
    EsperarPdfValido(Arquivo);
    const std::vector<TOp> Ops = Operadores(ConteudosDasPaginas(Arquivo).value(0));
    const QStringList T = Textos(Ops);
    ASSERT_EQ(T.size(), 5) << S(T.join("|"));
    // 200 pixels = 149.6 points, less four blanks: 125.6 points; the 15 characters (90 points)
    // grow by blanks until wider than that: six more, three in each gap.
    EXPECT_EQ(T[0], QStringLiteral("uma    frase    curta"));
    EXPECT_EQ(T[1], QStringLiteral("fim "));
    EXPECT_EQ(T[2], QStringLiteral("nova"));
    std::vector<double> Xs;
    for (const TOp& O : Ops) {
        if (O.Nome == QLatin1String("Tm")) {
            Xs.push_back(O.Num(4));
        }
    }
    ASSERT_EQ(Xs.size(), 5u);
    EXPECT_NEAR(Xs[0], X(98), 0.01);
    EXPECT_NEAR(Xs[1], X(98), 0.01);
    EXPECT_NEAR(Xs[3], X(298) - 7 * 6, 0.01);
    EXPECT_NEAR(Xs[4], (X(98) + X(298) - 4 * 6) / 2, 0.01);
}

// A white background draws nothing; another colour a filled rectangle without outline, drawn
// before the text, which is then in its own colour again.
TEST(ExportPdfText, BackgroundColour) {
    struct TCaso {
        Integer Fundo;
        QString Esperado;
    };
    for (const TCaso& C :
         {TCaso{0xFFFFFF, "rg BT Tm Tj ET"}, TCaso{0x00FF00, "rg m l l l h f rg BT Tm Tj ET"}}) {
        SCOPED_TRACE(C.Fundo);
        testutil::TExportPreview P;
        const QString Arquivo = UmaPagina(P, QStringLiteral("fundo.pdf"), [&](testutil::TPageStoreWriter& W) {
            W.Font("Courier New", 10, 0, 0x0000FF);
            W.Label(QStringLiteral("Saldo"), 100, 100, 300, 116, 0, 0, C.Fundo);
        });
        EsperarPdfValido(Arquivo);
        std::vector<TOp> Ops = Operadores(ConteudosDasPaginas(Arquivo).value(0));
        // Line state and the font left out.
        std::erase_if(Ops, [](const TOp& O) {
            return O.Nome == QLatin1String("w") || O.Nome == QLatin1String("d") ||
                   O.Nome == QLatin1String("RG") || O.Nome == QLatin1String("Tf");
        });
        EXPECT_EQ(Nomes(Ops).join(' '), C.Esperado);
        QStringList Cores;
        for (const TOp& O : Ops) {
            if (O.Nome == QLatin1String("rg")) {
                Cores << O.Args.join(' ');
            }
        }
        EXPECT_EQ(Cores.last(), QStringLiteral("1 0 0"));  // the font's red for the text
        if (C.Fundo != 0xFFFFFF) {
            EXPECT_EQ(Cores.first(), QStringLiteral("0 1 0"));
        }
    }
}

// ---- Fonts and colours ---------------------------------------------------------------------------

TEST(ExportPdfFonts, NamesStylesAndTheTimesFallback) {
    struct TCaso {
        const char* Face;
        Byte Estilo;
        const char* BaseFont;
    };
    const std::vector<TCaso> Casos{
        {"Times New Roman", 1, "Times-Bold"},
        {"Times New Roman", 0, "Times-Roman"},
        {"times new roman", 3, "Times-BoldItalic"},
        {"Arial", 1, "Helvetica-Bold"},
        {"Arial", 0, "Helvetica"},
        {"Courier New", 2, "Courier-Oblique"},
        {"Verdana", 1, "Times-Bold"},
        {"Verdana", 0, "Times-Roman"},
        {"Wingdings", 2, "Times-Italic"},
        {"Verdana", 4, "Times-Roman"},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(std::string(C.Face) + " " + std::to_string(C.Estilo));
        testutil::TExportPreview P;
        const QString Arquivo = UmaPagina(P, QStringLiteral("fonte.pdf"), [&](testutil::TPageStoreWriter& W) {
            W.Font(QString::fromLatin1(C.Face), 12, C.Estilo);
            W.Label(QStringLiteral("Texto"), 100, 100, 300, 120);
        });
        EsperarPdfValido(Arquivo);
        const std::vector<TOp> Ops = Operadores(ConteudosDasPaginas(Arquivo).value(0));
        QString Fonte;
        for (const TOp& O : Ops) {
            if (O.Nome == QLatin1String("Tf")) {
                Fonte = O.Args.value(0);
                EXPECT_EQ(O.Num(1), 12);
            }
        }
        // The font resource the text uses names the expected face.
        const QString Doc = Qdf(Arquivo);
        const QRegularExpression Recurso(QRegularExpression::escape(Fonte) +
                                         QStringLiteral("\\s+(\\d+) 0 R"));
        const auto M = Recurso.match(Doc);
        ASSERT_TRUE(M.hasMatch()) << S(Fonte);
        const qsizetype Objeto =
            Doc.indexOf(QRegularExpression(QStringLiteral("\\n") + M.captured(1) + QStringLiteral(" 0 obj")));
        ASSERT_GE(Objeto, 0);
        const QString Corpo = Doc.mid(Objeto, Doc.indexOf(QStringLiteral("endobj"), Objeto) - Objeto);
        EXPECT_TRUE(
            Corpo.contains(QStringLiteral("/BaseFont /") + QLatin1String(C.BaseFont) + QLatin1Char('\n')))
            << S(Corpo);
    }
}

// The text colour is given when it changes, and again after a filled shape changed the fill.
TEST(ExportPdfFonts, ColoursOnlyWhenTheyChange) {
    testutil::TExportPreview P;
    const QString Arquivo = UmaPagina(P, QStringLiteral("cores.pdf"), [](testutil::TPageStoreWriter& W) {
        W.Font("Arial", 10, 0, 0x0000FF);
        W.Label(QStringLiteral("a"), 100, 100, 300, 116);
        W.Label(QStringLiteral("b"), 100, 120, 300, 136);
        W.Font("Arial", 10, 1, 0x0000FF);  // same colour, bold
        W.Label(QStringLiteral("c"), 100, 140, 300, 156);
        W.Font("Arial", 10, 0, 0xFF0000);
        W.Label(QStringLiteral("d"), 100, 160, 300, 176);
        Forma(W, u'R', 100, 200, 300, 260, psSolid, 0, 0x00FF00);
        W.Label(QStringLiteral("e"), 100, 300, 300, 316);
    });
    const std::vector<TOp> Ops = Operadores(ConteudosDasPaginas(Arquivo).value(0));
    QStringList Sequencia;
    for (const TOp& O : Ops) {
        if (O.Nome == QLatin1String("rg")) {
            Sequencia << O.Args.join(' ');
        } else if (O.Nome == QLatin1String("Tj")) {
            Sequencia << O.Args.value(0);
        }
    }
    EXPECT_EQ(Sequencia.join('|'), QStringLiteral("1 0 0|a|b|c|0 0 1|d|0 1 0|0 0 1|e"));
}

// A new page starts in black without a font: the current font and colour are set again.
TEST(ExportPdfFonts, EveryPageGetsTheCurrentFontAndColour) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage(8, 16);
    W.Font("Arial", 14, 1, 0x0000FF);
    W.Label(QStringLiteral("um"), 100, 100, 300, 120);
    W.EndPage();
    W.StartPage(8, 16);
    W.Label(QStringLiteral("dois"), 100, 100, 300, 120);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    const QString Arquivo = testutil::TempPath("paginas.pdf");
    Exportar(P, Arquivo);
    EsperarPdfValido(Arquivo);
    const QStringList Conteudos = ConteudosDasPaginas(Arquivo);
    ASSERT_EQ(Conteudos.size(), 2);
    const std::vector<TOp> Ops = Operadores(Conteudos[1]);
    QStringList Estado;
    for (const TOp& O : Ops) {
        if (O.Nome == QLatin1String("rg") || O.Nome == QLatin1String("Tf")) {
            Estado << O.Nome + QLatin1Char(' ') +
                          (O.Nome == QLatin1String("Tf") ? O.Args.value(1) : O.Args.join(' '));
        }
    }
    EXPECT_EQ(Estado.join('|'), QStringLiteral("rg 1 0 0|Tf 14"));
    EXPECT_TRUE(Qdf(Arquivo).contains(QStringLiteral("/BaseFont /Helvetica-Bold")));
}

// ---- Shapes --------------------------------------------------------------------------------------

TEST(ExportPdfShapes, DashesByPenStyle) {
    struct TCaso {
        TPenStyle Estilo;
        const char* Dash;
    };
    for (const TCaso& C : {TCaso{psDash, "[16 8]"}, TCaso{psDot, "[3]"}, TCaso{psDashDot, "[8 7 2 7]"},
                           TCaso{psDashDotDot, "[8 4 2 4 2 4]"}}) {
        SCOPED_TRACE(C.Dash);
        testutil::TExportPreview P;
        const QString Arquivo =
            UmaPagina(P, QStringLiteral("tracos.pdf"), [&](testutil::TPageStoreWriter& W) {
                Forma(W, u'R', 100, 100, 300, 200, C.Estilo, 0x000000, clNone, 2);
            });
        EsperarPdfValido(Arquivo);
        // The raw stream of the uncompressed document holds the operator itself.
        QString Padrao = QRegularExpression::escape(QLatin1String(C.Dash));
        Padrao.replace(QStringLiteral("\\]"), QStringLiteral(" ?\\] 0 d"));
        EXPECT_TRUE(QString::fromLatin1(testutil::ReadAll(Arquivo)).contains(QRegularExpression(Padrao)))
            << C.Dash;
        const std::vector<TOp> Ops = Operadores(ConteudosDasPaginas(Arquivo).value(0));
        QStringList Tracos;
        for (const TOp& O : Ops) {
            if (O.Nome == QLatin1String("d")) {
                Tracos << O.Args.join(' ').replace(QStringLiteral(" ]"), QStringLiteral("]"));
            }
        }
        EXPECT_EQ(Tracos, QStringList{QLatin1String(C.Dash) + QStringLiteral(" 0")});
        const QStringList N = Nomes(Ops);
        EXPECT_TRUE(N.join(' ').contains(QStringLiteral("m l l l b"))) << S(N.join(' '));
    }
}

// The path of each kind, and what is not drawn at all.
TEST(ExportPdfShapes, PathsOfEachKind) {
    struct TCaso {
        const char* Nome;
        char16_t Tipo;
        SmallInt L, T, R, B;
        TPenStyle Estilo;
        Integer Caneta, Pincel;
        QString Caminho;
    };
    const std::vector<TCaso> Casos{
        {"rectangle", u'R', 100, 100, 300, 200, psSolid, 0, 0x00FF00, "m l l l b"},
        {"rectangle without a brush", u'R', 100, 100, 300, 200, psSolid, 0, clNone, "m l l l b"},
        {"rectangle without a pen", u'R', 100, 100, 300, 200, psClear, 0, 0x00FF00, "m l l l h f"},
        {"rectangle without pen colour", u'R', 100, 100, 300, 200, psSolid, clNone, 0x00FF00, "m l l l s"},
        {"horizontal line", u'H', 100, 100, 300, 200, psSolid, 0, clNone, "m l S"},
        {"vertical line", u'V', 100, 100, 300, 200, psSolid, 0, clNone, "m l S"},
        {"ellipse", u'C', 100, 100, 300, 200, psSolid, 0, 0x00FF00, "m m c c c c b"},
        {"box of one unit", u'R', 100, 100, 101, 101, psSolid, 0, 0x00FF00, ""},
        {"line without a pen", u'H', 100, 100, 300, 200, psClear, 0, clNone, ""},
        {"line without pen colour", u'V', 100, 100, 300, 200, psSolid, clNone, clNone, ""},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        testutil::TExportPreview P;
        const QString Arquivo =
            UmaPagina(P, QStringLiteral("formas.pdf"), [&](testutil::TPageStoreWriter& W) {
                Forma(W, C.Tipo, C.L, C.T, C.R, C.B, C.Estilo, C.Caneta, C.Pincel);
            });
        EsperarPdfValido(Arquivo);
        std::vector<TOp> Ops = Operadores(ConteudosDasPaginas(Arquivo).value(0));
        std::erase_if(Ops, [](const TOp& O) {
            return O.Nome == QLatin1String("w") || O.Nome == QLatin1String("d") ||
                   O.Nome == QLatin1String("rg") || O.Nome == QLatin1String("RG");
        });
        EXPECT_EQ(Nomes(Ops).join(' '), C.Caminho);
        if (C.Tipo == u'H' && !Ops.empty()) {
            // Through the middle of the box, from its left to its right less one unit.
            const double Meio = (Y(100) + Y(200)) / 2;
            EXPECT_NEAR(Ops[0].Num(0), X(98), 0.01);
            EXPECT_NEAR(Ops[0].Num(1), Meio, 0.01);
            EXPECT_NEAR(Ops[1].Num(0), X(298) - 1, 0.01);
            EXPECT_NEAR(Ops[1].Num(1), Meio, 0.01);
        }
        if (C.Tipo == u'V' && !Ops.empty()) {
            const double Meio = (X(98) + X(298)) / 2;
            EXPECT_NEAR(Ops[0].Num(0), Meio, 0.01);
            EXPECT_NEAR(Ops[0].Num(1), Y(100), 0.01);
            EXPECT_NEAR(Ops[1].Num(0), Meio, 0.01);
            EXPECT_NEAR(Ops[1].Num(1), Y(200), 0.01);
        }
    }
}

// Pen colour, width (half the pen's) and brush colour of an area.
TEST(ExportPdfShapes, PenAndBrush) {
    testutil::TExportPreview P;
    const QString Arquivo = UmaPagina(P, QStringLiteral("caneta.pdf"), [](testutil::TPageStoreWriter& W) {
        Forma(W, u'R', 100, 100, 300, 200, psSolid, 0x0000FF, 0xFF0000, 3);
    });
    const std::vector<TOp> Ops = Operadores(ConteudosDasPaginas(Arquivo).value(0));
    QStringList Estado;
    for (const TOp& O : Ops) {
        Estado << O.Args.join(' ') + QLatin1Char(' ') + O.Nome;
    }
    // Set before the path is painted.
    const qsizetype Pintura = Estado.indexOf(QStringLiteral(" b"));
    ASSERT_GE(Pintura, 0) << S(Estado.join('|'));
    for (const QString& E :
         {QStringLiteral("0 0 1 rg"), QStringLiteral("1 0 0 RG"), QStringLiteral("1.5 w")}) {
        const qsizetype K = Estado.indexOf(E);
        EXPECT_GE(K, 0) << S(E) << " in " << S(Estado.join('|'));
        EXPECT_LT(K, Pintura) << S(E);
    }
}

// ---- Pictures and rich texts ---------------------------------------------------------------------

struct TImagemPdf {
    int Largura = 0;
    int Altura = 0;
};

// The images of the document (pdfimages -list).
std::vector<TImagemPdf> Imagens(const QString& Arquivo) {
    std::vector<TImagemPdf> R;
    const QStringList L = Rodar(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Arquivo})
                              .Texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype K = 2; K < L.size(); ++K) {
        const QStringList C = L[K].simplified().split(QLatin1Char(' '));
        if (C.size() > 4 && C[2] == QLatin1String("image")) {
            R.push_back({C[3].toInt(), C[4].toInt()});
        }
    }
    return R;
}

// Every picture becomes an image object of its own, named Img1, Img2... across the export, and
// is drawn into its box.
TEST(ExportPdfPictures, EveryPictureIsANewImageObject) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    TBitmap B;
    Quadro(B, 30, 20);
    W.StartPage(8, 16);
    Imagem(W, B, 100, 100, 130, 120);
    Imagem(W, B, 200, 100, 260, 140);
    W.EndPage();
    W.StartPage(8, 16);
    Imagem(W, B, 100, 100, 130, 120);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    const QString Arquivo = testutil::TempPath("imagens.pdf");
    Exportar(P, Arquivo);
    EsperarPdfValido(Arquivo);
    const std::vector<TImagemPdf> I = Imagens(Arquivo);
    ASSERT_EQ(I.size(), 3u);
    for (const TImagemPdf& Im : I) {
        EXPECT_EQ(Im.Largura, 30);
        EXPECT_EQ(Im.Altura, 20);
    }
    const QString Doc = Qdf(Arquivo);
    EXPECT_EQ(Doc.count(QStringLiteral("/Subtype /Image")), 3);
    const QStringList Conteudos = ConteudosDasPaginas(Arquivo);
    ASSERT_EQ(Conteudos.size(), 2);
    QStringList Desenhos;
    for (const QString& C : Conteudos) {
        for (const TOp& O : Operadores(C)) {
            if (O.Nome == QLatin1String("Do")) {
                Desenhos << O.Args.value(0);
            } else if (O.Nome == QLatin1String("cm")) {
                Desenhos << O.Args.join(' ');
            }
        }
    }
    ASSERT_EQ(Desenhos.size(), 6) << S(Desenhos.join('|'));
    // Two resources on the first page (the library names them in the page itself).
    EXPECT_NE(Desenhos[1], Desenhos[3]);
    // The second picture: 60 x 40 pixels at (200, 100) to (260, 140).
    const QStringList M = Desenhos[2].split(' ');
    ASSERT_EQ(M.size(), 6);
    EXPECT_NEAR(M[0].toDouble(), X(258) - X(198), 0.01);
    EXPECT_NEAR(M[3].toDouble(), Y(100) - Y(140), 0.01);
    EXPECT_NEAR(M[4].toDouble(), X(198), 0.01);
    EXPECT_NEAR(M[5].toDouble(), Y(140), 0.01);
}

// A rich text is rendered from the source its item names (at twice the size) and placed as a
// picture; without a usable source the stored picture stands in.
TEST(ExportPdfPictures, RichTextsAreRenderedFromTheirOwnSource) {
    const QString Curta =
        QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard Uma linha\\par}");
    QString Longa = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}");
    for (int K = 0; K < 6; ++K) {
        Longa += QStringLiteral("\\pard Linha %1\\par ").arg(K);
    }
    Longa += QLatin1Char('}');
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage(8, 16);
    SmallInt Indice = 0;
    for (const QString& Fonte : {Curta, Longa}) {
        ++Indice;
        TnrwItemRecord T;
        T.SetItemType(nrwItemTextRichText);
        T.SetTextRichTextTextStart(W.Text(Fonte));
        T.SetTextRichTextTextLength(static_cast<Integer>(Fonte.size()));
        T.SetTextRichTextIndex(Indice);
        T.SetTextRichTextlast(1);
        W.Item(T);
    }
    TBitmap Guardada;
    Guardada.SetSize(8, 6);
    Int64 Inicio = 0;
    Integer Tamanho = 0;
    ASSERT_TRUE(P.Preview().Store().SaveImage(Guardada, Inicio, Tamanho));
    // Index 1 after source 2 was completed last, then index 2, then an index without a source.
    for (const SmallInt Fonte : {SmallInt(1), SmallInt(2), SmallInt(9)}) {
        TnrwItemRecord R;
        R.SetItemType(nrwItemRichText);
        R.SetRichTextLeft(100);
        R.SetRichTextTop(SmallInt(100 + 200 * (Fonte % 3)));
        R.SetRichTextRight(400);
        R.SetRichTextBottom(SmallInt(260 + 200 * (Fonte % 3)));
        R.SetRichTextHeightEdit(160);
        R.SetRichEditWidth(300);
        R.SetHeaderPageHeight(160);
        R.SetHeaderDefaultPageHeight(160);
        R.SetRichTextRtfIndex(Fonte);
        R.SetRichTextImageStart(Inicio);
        R.SetRichTextImageLength(Tamanho);
        W.Item(R);
    }
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    if (P.Preview().Painter().FTextRich.empty()) {
        P.Preview().Painter().FTextRich = {Curta, Longa};
    }
    const QString Arquivo = testutil::TempPath("rico.pdf");
    Exportar(P, Arquivo);
    EsperarPdfValido(Arquivo);
    const std::vector<TImagemPdf> I = Imagens(Arquivo);
    ASSERT_EQ(I.size(), 3u);
    // Rendered at resolution 2: twice the editor's width.
    EXPECT_EQ(I[0].Largura, 600);
    EXPECT_EQ(I[1].Largura, 600);
    // The short source gives the shorter picture (trimmed to its text).
    EXPECT_LT(I[0].Altura, I[1].Altura);
    EXPECT_EQ(I[2].Largura, 8);
    EXPECT_EQ(I[2].Altura, 6);
}

// A rich text whose source is Fonte (the report's rich text 1) in the box (L, T) to (R, B), laid
// out Largura pixels wide on pages AlturaPagina high, without a stored picture.
void RicoComFonte(testutil::TPageStoreWriter& W, const QString& Fonte, SmallInt L, SmallInt T, SmallInt R,
                  SmallInt B, Integer Largura, Integer AlturaPagina) {
    TnrwItemRecord F;
    F.SetItemType(nrwItemTextRichText);
    F.SetTextRichTextTextStart(W.Text(Fonte));
    F.SetTextRichTextTextLength(static_cast<Integer>(Fonte.size()));
    F.SetTextRichTextIndex(1);
    F.SetTextRichTextlast(1);
    W.Item(F);
    TnrwItemRecord I;
    I.SetItemType(nrwItemRichText);
    I.SetRichTextLeft(L);
    I.SetRichTextTop(T);
    I.SetRichTextRight(R);
    I.SetRichTextBottom(B);
    I.SetRichTextHeightEdit(SmallInt(B - T));
    I.SetRichEditWidth(Largura);
    I.SetHeaderPageHeight(AlturaPagina);
    I.SetHeaderDefaultPageHeight(AlturaPagina);
    I.SetRichTextRtfIndex(1);
    W.Item(I);
}

// A rich text stored without a picture, in a report whose rich texts were never painted, is still
// rendered from its source.
TEST(ExportPdfPictures, ARichTextWithoutAStoredPictureIsRenderedFromItsSource) {
    const QString Fonte =
        QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard Notas explicativas\\par}");
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage(8, 16);
    RicoComFonte(W, Fonte, 100, 100, 400, 130, 300, 160);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    P.Preview().Painter().FTextRich.clear();
    const QString Arquivo = testutil::TempPath("rico-sem-figura.pdf");
    Exportar(P, Arquivo);
    EsperarPdfValido(Arquivo);
    const std::vector<TImagemPdf> I = Imagens(Arquivo);
    ASSERT_EQ(I.size(), 1u);
    EXPECT_EQ(I[0].Largura, 600);
}

// The sample rich texts exported to PDF, each alone in a report as the engine places it (its box
// as high as the trimmed text), the page rasterized at 96 pixels per inch by pdftoppm: the box
// and 10 pixels around it as the golden picture.
TEST(ExportPdfPictures, SampleRichTextsAsTheirGoldenPictures) {
    struct Sample {
        const char* Name;
        int Width;  // the editor's width in pixels
    };
    const Sample Samples[] = {
        {"table-borders", 400}, {"nested", 420}, {"cp1250", 400}, {"cp1251", 400}, {"letter-wmf", 400},
    };
    constexpr int Left = 40;
    constexpr int Top = 40;
    constexpr int PageHeight = 600;
    for (const Sample& C : Samples) {
        const QByteArray Rtf =
            testutil::ReadAll(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/rtf/%1.rtf").arg(QLatin1String(C.Name)));
        const QString Fonte = rtl::codepage::Decode(Rtf);
        ASSERT_EQ(rtl::codepage::Encode(Fonte), Rtf) << C.Name << ": the source holds the bytes as they are";
        // The height the text needs, as the report engine measures it.
        TRichTextDocument Medida(C.Width, PageHeight);
        Medida.LoadFromRtf(Rtf);
        TnRichEditPrinter(C.Width, PageHeight).RemoverEspacoEmBrancoPagina(Medida);
        const int Altura = Medida.PageHeight();
        ASSERT_LT(Altura, PageHeight) << C.Name;

        testutil::TExportPreview P;
        auto& W = P.Begin();
        W.StartPage(8, 16);
        RicoComFonte(W, Fonte, Left, Top, SmallInt(Left + C.Width), SmallInt(Top + Altura), C.Width, PageHeight);
        W.EndPage();
        ASSERT_TRUE(P.Finish());
        P.Preview().Painter().FTextRich.clear();
        const QString Arquivo = testutil::TempPath(QStringLiteral("amostra-%1.pdf").arg(QLatin1String(C.Name)));
        Exportar(P, Arquivo);
        EsperarPdfValido(Arquivo);

        const QString Raiz = testutil::TempPath(QStringLiteral("amostra-%1").arg(QLatin1String(C.Name)));
        const TSaida Ppm = Rodar(QStringLiteral("pdftoppm"),
                                 {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                  QStringLiteral("-singlefile"), Arquivo, Raiz});
        ASSERT_EQ(Ppm.Codigo, 0) << C.Name << ": " << S(Ppm.Erro);
        const QImage Pagina(Raiz + QStringLiteral(".png"));
        ASSERT_EQ(Pagina.size(), QSize(816, 1056)) << C.Name << ": a letter page at 96 pixels per inch";
        // The box on the rasterized page: the writer's map (pictures 2 pixels to the left), points
        // to pixels at 96 per inch.
        const auto Px = [](double Pontos) { return qRound(Pontos * 96 / 72); };
        const QRect Caixa(QPoint(Px(X(Left - 2)), Px(792 - Y(Top))),
                          QPoint(Px(X(Left + C.Width - 2)) - 1, Px(792 - Y(Top + Altura)) - 1));
        const QImage Recorte = Pagina.copy(Caixa.adjusted(-10, -10, 10, 10));
        testutil::ExpectGolden(QStringLiteral("pdf-%1.png").arg(QLatin1String(C.Name)), Recorte);
        // Nothing of the text is left outside its box.
        for (const QRect& Fora : {QRect(0, 0, 816, Caixa.top() - 1), QRect(0, Caixa.bottom() + 2, 816, 1056),
                                  QRect(0, 0, Caixa.left() - 1, 1056), QRect(Caixa.right() + 2, 0, 816, 1056)}) {
            const QImage Parte = Pagina.copy(Fora.intersected(Pagina.rect())).convertToFormat(QImage::Format_RGB32);
            bool Branca = true;
            for (int Y = 0; Y < Parte.height() && Branca; ++Y) {
                for (int X = 0; X < Parte.width() && Branca; ++X) {
                    Branca = qGray(Parte.pixel(X, Y)) > 240;
                }
            }
            EXPECT_TRUE(Branca) << C.Name << ": ink outside the box, in " << Fora.left() << ", " << Fora.top()
                                << " to " << Fora.right() << ", " << Fora.bottom();
        }
    }
}

// ---- Output --------------------------------------------------------------------------------------

// Without a file name the whole document stays in a memory stream for the caller; nothing is
// written or listed.
TEST(ExportPdfOutput, WithoutAFileNameDestinoIsAMemoryStreamHoldingTheDocument) {
    testutil::TExportPreview P;
    ASSERT_TRUE(testutil::WriteListing(P, 2));
    const QStringList Antes = QDir(qEnvironmentVariable("TMPDIR")).entryList(QDir::Files);
    auto W = P.Writer(nrwexPDF, QString());
    ASSERT_TRUE(W->PrintReportTo());
    ASSERT_NE(dynamic_cast<TMemoryStream*>(W->Destino()), nullptr);
    const auto D = W->TakeDestino();
    auto* M = dynamic_cast<TMemoryStream*>(D.get());
    const QByteArray Pdf(static_cast<const char*>(M->Memory()), static_cast<qsizetype>(M->Size()));
    EXPECT_TRUE(Pdf.startsWith("%PDF-1."));
    EXPECT_TRUE(Pdf.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(P.Preview().ArquivosGerados, QString());
    EXPECT_EQ(QDir(qEnvironmentVariable("TMPDIR")).entryList(QDir::Files), Antes);
    const QString Arquivo = Gravar(Pdf, QStringLiteral("memoria.pdf"));
    EsperarPdfValido(Arquivo);
    EXPECT_TRUE(Info(Arquivo).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    EXPECT_TRUE(TextoLayout(Arquivo).contains(QStringLiteral("98.765,43")));
}

// A report of more pages than one node of a page tree takes (libraries stop at 32,767): every
// page in the file, in order.
TEST(ExportPdfOutput, FortyThousandPagesAllReachTheFile) {
    constexpr int Paginas = 40000;
    testutil::TExportPreview P;
    auto& W = P.Begin();
    for (int N = 1; N <= Paginas; ++N) {
        W.StartPage(8, 16);
        if (N == 1 || N == 32768 || N == Paginas) {
            W.Font("Courier New", 8);
            W.Label(QStringLiteral("p%1").arg(N), 4, 4, 90, 20);
        }
        W.EndPage();
    }
    testutil::TReportHeader Pequena = testutil::LetterHeader();
    Pequena.PaperWidth = 1.0f;
    Pequena.PaperHeight = 0.5f;
    ASSERT_TRUE(P.Finish(Pequena));
    const QString Nome = testutil::TempPath("quarenta_mil.pdf");
    TnrwExportPDF Pdf;
    Pdf.SetPreview(&P.Preview());
    Pdf.SetFileName(Nome);
    ASSERT_TRUE(Pdf.PrintReportTo());
    EXPECT_TRUE(Info(Nome).contains(QRegularExpression(QStringLiteral("Pages:\\s+40000\\n"))))
        << S(Info(Nome));
    EXPECT_EQ(Rodar(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Nome}).Texto.trimmed(),
              QStringLiteral("40000"));
    for (const int N : {1, 32768, Paginas}) {
        const QString Pagina = QString::number(N);
        const TSaida R =
            Rodar(QStringLiteral("pdftotext"),
                  {QStringLiteral("-f"), Pagina, QStringLiteral("-l"), Pagina, Nome, QStringLiteral("-")});
        EXPECT_EQ(R.Texto.trimmed(), QStringLiteral("p") + Pagina) << S(R.Erro);
    }
}

// With Separar one PDF per caption group, each with its own pages and pictures.
TEST(ExportPdfOutput, SepararWritesOneDocumentPerGroup) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    TBitmap B;
    Quadro(B, 4, 4);
    for (const char* Grupo : {"A", "A", "B"}) {
        W.StartPage(8, 16);
        W.Caption(QString::fromLatin1(Grupo), QString());
        W.Font("Arial", 10);
        W.Label(QStringLiteral("grupo %1").arg(QLatin1String(Grupo)), 100, 100, 400, 116);
        Imagem(W, B, 100, 200, 104, 204);
        W.EndPage();
    }
    ASSERT_TRUE(P.Finish());
    const QString Nome = testutil::TempPath("sep.pdf");
    TnrwExportPDF Pdf;
    Pdf.SetComprimir(false);
    Pdf.SetPreview(&P.Preview());
    Pdf.SetFileName(Nome);
    Pdf.SetSeparar(true);
    P.Preview().ArquivosGerados.clear();
    ASSERT_TRUE(Pdf.PrintReportTo());
    const QString A = testutil::TempPath("sepA.pdf");
    const QString Bn = testutil::TempPath("sepB.pdf");
    EXPECT_EQ(P.Preview().ArquivosGerados, A + nrwExport::SeparadorGrupos + Bn);
    EsperarPdfValido(A);
    EsperarPdfValido(Bn);
    EXPECT_TRUE(Info(A).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    EXPECT_TRUE(Info(Bn).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    EXPECT_EQ(Linhas(Bn), QStringList{QStringLiteral("grupo B")});
    EXPECT_EQ(Imagens(A).size(), 2u);
    EXPECT_EQ(Imagens(Bn).size(), 1u);
}

// ---- Bad input -----------------------------------------------------------------------------------

// An empty report gives a valid PDF of one blank page of the report's size.
TEST(ExportPdfBadInput, AnEmptyReportIsOneBlankPage) {
    testutil::TExportPreview P;
    P.Begin();
    ASSERT_TRUE(P.Finish());
    for (const bool Arquivo : {true, false}) {
        const QString Nome = testutil::TempPath("vazio.pdf");
        const QByteArray Pdf = Exportar(P, Arquivo ? Nome : QString());
        const QString Lido = Gravar(Pdf, QStringLiteral("vazio_lido.pdf"));
        EsperarPdfValido(Lido);
        const QString I = Info(Lido);
        EXPECT_TRUE(I.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << S(I);
        EXPECT_TRUE(I.contains(QStringLiteral("612 x 792 pts"))) << S(I);
        EXPECT_TRUE(Linhas(Lido).isEmpty());
    }
}

// Texts outside Windows-1252, huge fonts and boxes, boxes of no size or upside down, a font of no
// height: the document stays valid and the texts that fit are in it.
TEST(ExportPdfBadInput, HostileItemsKeepTheDocumentValid) {
    QString Longo;
    for (int K = 0; Longo.size() < 10000; ++K) {
        Longo += QStringLiteral("palavra%1 ").arg(K);
    }
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage(8, 16);
    W.Font("Arial", 10);
    W.Label(QStringLiteral("Ωmega 中 ação €"), 100, 100, 500, 116);
    W.Label(Longo, 100, 120, 200, 32000, 7);
    W.Label(Longo, -32000, -32000, 32000, 32000, 7);
    W.Label(QStringLiteral("invertido"), 300, 300, 200, 200);
    W.Label(QStringLiteral("estreito"), 300, 300, 301, 400);
    W.Font("", 32000);
    W.Label(QStringLiteral("enorme"), 0, 200, 300, 216);
    Forma(W, u'R', -32000, -32000, 32000, 32000, psSolid, 0, 0x00FF00, 32000);
    Forma(W, u'C', 300, 300, 200, 200, psDash, 0, 0x00FF00);
    W.EndPage();
    W.StartPage(8, 16);
    W.Font("Arial", 0);
    W.Label(Longo, 100, 100, 400, 1000, 7);
    W.Font("Arial", -5);
    W.Label(QStringLiteral("fim"), 100, 1000, 400, 1016);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    const QString Arquivo = testutil::TempPath("hostil.pdf");
    Exportar(P, Arquivo);
    EsperarPdfValido(Arquivo);
    const QString T = TextoLayout(Arquivo);
    EXPECT_TRUE(T.contains(QStringLiteral("?mega ? ação €"))) << S(T.left(400));
    EXPECT_TRUE(T.contains(QStringLiteral("palavra0")));
    EXPECT_TRUE(T.contains(QStringLiteral("fim")));
    EXPECT_TRUE(Info(Arquivo).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
}

// ---- Signing -------------------------------------------------------------------------------------

// This build's signer program with a key store of two test keys; the scripted dialogs answer.
class ExportPdfSigning : public testutil::TScriptedFixture {
protected:
    static constexpr const char* SenhaLoja = "senha da loja";
    std::unique_ptr<testutil::TCertificadosTeste> Chaves;
    std::unique_ptr<testutil::TScopedEnv> Loja;
    testutil::TExportPreview P;

    void SetUp() override {
        static int Contador = 0;
        const QString Pasta = testutil::TempPath(QStringLiteral("assinatura-%1").arg(++Contador));
        Chaves = std::make_unique<testutil::TCertificadosTeste>(Pasta);
        Chaves->CriarChave(QStringLiteral("CONTABIL NORTE LTDA"), QLatin1String(SenhaLoja));
        Chaves->CriarChave(QStringLiteral("FULANO DE TAL"), QLatin1String(SenhaLoja),
                           QStringLiteral("fulano"));
        Loja = std::make_unique<testutil::TScopedEnv>("TARNEX_CERTIFICADOS", Chaves->PastaChaves());
        // The key store's password, stored encrypted as the signer reads it.
        nUtilCripto::DefinirChaveInterna("chave de teste");
        auto Ini = nUtilArquivo::AbrirIniBase();
        Ini->EraseSection(QStringLiteral("Assinatura"));
        Ini->WriteString(QStringLiteral("Assinatura"), QStringLiteral("Programa"),
                         QStringLiteral(TARNEX_ASSINADOR_PROGRAMA));
        Ini->UpdateFile();
        TnAssinadorPDF::GravarSenha(QLatin1String(SenhaLoja));
    }
    void TearDown() override {
        auto Ini = nUtilArquivo::AbrirIniBase();
        Ini->EraseSection(QStringLiteral("Assinatura"));
        Ini->UpdateFile();
        nUtilCripto::ResetarChaveInterna();
        TScriptedFixture::TearDown();
    }

    // A report with a label and the certificate item Nomes: one page per caption ("" for none).
    void Relatorio(const QString& Nomes, const QStringList& Captions = {QString()}) {
        auto& W = P.Begin();
        for (const QString& Caption : Captions) {
            W.StartPage(8, 16);
            if (!Caption.isEmpty()) {
                W.Caption(Caption, QString());
            }
            W.Font("Arial", 12);
            W.Label(QStringLiteral("Balancete assinado"), 100, 100, 500, 120);
            TnrwItemRecord C;
            C.SetItemType(nrwItemCertificateInfo);
            C.SetCertificateStart(W.Text(Nomes));
            C.SetCertificateLengt(static_cast<Integer>(Nomes.size()));
            W.Item(C);
            W.EndPage();
        }
        ASSERT_TRUE(P.Finish());
    }

    // Each signature checked over the revision it signed, in file order.
    std::vector<testutil::TAssinaturaPdf> Assinaturas(const QByteArray& Pdf) const {
        std::vector<testutil::TAssinaturaPdf> R;
        static const QRegularExpression Faixa(
            QStringLiteral("/ByteRange\\s*\\[\\s*(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s*\\]"));
        for (auto It = Faixa.globalMatch(QString::fromLatin1(Pdf)); It.hasNext();) {
            const auto M = It.next();
            const auto Fim = static_cast<qsizetype>(M.captured(3).toLongLong() + M.captured(4).toLongLong());
            const auto Todas = testutil::VerificarAssinaturasPdf(Pdf.left(Fim), Chaves->CaPem());
            if (Todas.size() == R.size() + 1) {
                R.push_back(Todas.back());
            } else {
                R.push_back({false, false, {}, QStringLiteral("revision of %1 bytes").arg(Fim)});
            }
        }
        return R;
    }

    void EsperarAssinantes(const QString& Arquivo, const QStringList& Assinantes) {
        const QByteArray Pdf = testutil::ReadAll(Arquivo);
        const auto A = Assinaturas(Pdf);
        ASSERT_EQ(static_cast<qsizetype>(A.size()), Assinantes.size())
            << testutil::ReadAll(TnAssinadorPDF::NomeLog(Arquivo)).toStdString();
        for (std::size_t K = 0; K < A.size(); ++K) {
            EXPECT_TRUE(A[K].CobreArquivo) << K;
            EXPECT_TRUE(A[K].Valida) << K << " " << S(A[K].Erro);
            EXPECT_EQ(A[K].Assinante, Assinantes[static_cast<qsizetype>(K)]);
        }
        if (!Assinantes.isEmpty()) {
            const auto Todas = testutil::VerificarAssinaturasPdf(Pdf, Chaves->CaPem());
            ASSERT_FALSE(Todas.empty());
            EXPECT_TRUE(Todas.back().CobreArquivo && Todas.back().Valida) << "the last one spans the file";
        }
        EsperarPdfValido(Arquivo);
        EXPECT_EQ(Linhas(Arquivo), QStringList{QStringLiteral("Balancete assinado")});
    }
};

// The certificate item names two keys (blanks and an empty part around them): the written file is
// signed with both, in order; a document in memory is not signed.
TEST_F(ExportPdfSigning, ACertificateItemSignsTheFileWithEveryName) {
    Relatorio(QStringLiteral(" CONTABIL NORTE ; ;FULANO DE TAL ;"));
    const QString Arquivo = testutil::TempPath("assinado.pdf");
    ASSERT_TRUE(P.Export(nrwexPDF, Arquivo));
    EXPECT_EQ(P.Preview().ArquivosGerados, Arquivo);
    EsperarAssinantes(Arquivo, {QStringLiteral("CONTABIL NORTE LTDA"), QStringLiteral("FULANO DE TAL")});
    EXPECT_FALSE(QFile::exists(testutil::TempPath("assinado_signed.pdf")));

    auto W = P.Writer(nrwexPDF, QString());
    ASSERT_TRUE(W->PrintReportTo());
    auto* M = dynamic_cast<TMemoryStream*>(W->Destino());
    ASSERT_NE(M, nullptr);
    const QByteArray Memoria(static_cast<const char*>(M->Memory()), static_cast<qsizetype>(M->Size()));
    EXPECT_FALSE(Memoria.contains("/ByteRange"));
}

// A file whose page tree has more than one level (over 256 pages) is signed, the signature's
// field on the first page.
TEST_F(ExportPdfSigning, AFileOfManyPagesIsSignedOnItsFirstPage) {
    Relatorio(QStringLiteral("FULANO DE TAL"), QStringList(300, QString()));
    const QString Arquivo = testutil::TempPath("muitas.pdf");
    ASSERT_TRUE(P.Export(nrwexPDF, Arquivo));
    const auto A = Assinaturas(testutil::ReadAll(Arquivo));
    ASSERT_EQ(A.size(), 1u) << testutil::ReadAll(TnAssinadorPDF::NomeLog(Arquivo)).toStdString();
    EXPECT_TRUE(A[0].Valida && A[0].CobreArquivo) << S(A[0].Erro);
    EsperarPdfValido(Arquivo);
    EXPECT_TRUE(Info(Arquivo).contains(QRegularExpression(QStringLiteral("Pages:\\s+300\\n"))));
    const QString Q = Qdf(Arquivo);
    const qsizetype Primeira = Q.indexOf(QStringLiteral("%% Page 1\n"));
    const qsizetype Segunda = Q.indexOf(QStringLiteral("%% Page 2\n"));
    ASSERT_TRUE(Primeira >= 0 && Segunda > Primeira);
    EXPECT_TRUE(Q.mid(Primeira, Segunda - Primeira).contains(QStringLiteral("/Annots")));
    EXPECT_EQ(Q.count(QStringLiteral("/Annots")), 1);
}

// A report opened from a file signs only when the user says so, told which certificates.
TEST_F(ExportPdfSigning, AReportOpenedFromAFileAsksFirst) {
    Relatorio(QStringLiteral("CONTABIL NORTE;FULANO DE TAL"));
    P.Preview().SetFileName(testutil::TempPath("recebido.nhz"));
    const QString Pergunta = QStringLiteral(
        "Este relatório pede a assinatura do arquivo PDF com os certificados: CONTABIL NORTE; FULANO DE "
        "TAL.\r\n\r\nAssinar o arquivo?");
    struct TCaso {
        const char* Botao;
        QStringList Assinantes;
    };
    for (const TCaso& C :
         {TCaso{"button1", {}},
          TCaso{"button0", {QStringLiteral("CONTABIL NORTE LTDA"), QStringLiteral("FULANO DE TAL")}}}) {
        SCOPED_TRACE(C.Botao);
        const QString Arquivo =
            testutil::TempPath(QStringLiteral("recebido_%1.pdf").arg(QLatin1String(C.Botao)));
        testutil::ExpectMessage(Script, Pergunta, QLatin1String(C.Botao));
        ASSERT_TRUE(P.Export(nrwexPDF, Arquivo));
        EXPECT_EQ(S(Script.Verify()), "");
        EsperarAssinantes(Arquivo, C.Assinantes);
        EXPECT_EQ(QFile::exists(TnAssinadorPDF::NomeLog(Arquivo)), !C.Assinantes.isEmpty());
    }
}

// With Separar every group's file is signed, after one question for the whole export.
TEST_F(ExportPdfSigning, SeparatedFilesAreSignedAfterOneQuestion) {
    Relatorio(QStringLiteral("FULANO"), {QStringLiteral("A"), QStringLiteral("B")});
    P.Preview().SetFileName(testutil::TempPath("grupos.nhz"));
    testutil::ExpectMessage(
        Script,
        QStringLiteral("Este relatório pede a assinatura do arquivo PDF com os certificados: "
                       "FULANO.\r\n\r\nAssinar o arquivo?"),
        QStringLiteral("button0"));
    ASSERT_TRUE(P.Export(nrwexPDF, testutil::TempPath("grupo.pdf"), true));
    for (const char* Grupo : {"grupoA.pdf", "grupoB.pdf"}) {
        SCOPED_TRACE(Grupo);
        EsperarAssinantes(testutil::TempPath(QLatin1String(Grupo)), {QStringLiteral("FULANO DE TAL")});
    }
}

// A key the store does not hold: the signer's message is shown, the export still counts as
// written and the PDF stays as it was.
TEST_F(ExportPdfSigning, ASigningFailureLeavesThePdfAsWritten) {
    Relatorio(QStringLiteral("OUTRA EMPRESA"));
    const QString Arquivo = testutil::TempPath("falha.pdf");
    testutil::ExpectMessage(
        Script,
        QStringLiteral("Não foi possível assinar o arquivo. Certificado não localizado, verifique o mesmo."),
        QStringLiteral("button0"));
    EXPECT_TRUE(P.Export(nrwexPDF, Arquivo));
    EsperarAssinantes(Arquivo, {});
    EXPECT_TRUE(QFile::exists(TnAssinadorPDF::NomeLog(Arquivo)));
}

// An export that fails half-way saves what it drew but never signs that incomplete file.
TEST_F(ExportPdfSigning, AnExportThatFailsIsNotSigned) {
    class TPdfQuebrado : public TnrwExportPDF {
    public:
        void WriteText(const QString& Text, const TRect& Rect) override {
            TnrwExportPDF::WriteText(Text, Rect);
            throw Exception(QStringLiteral("falha no meio"));
        }
    };
    Relatorio(QStringLiteral("FULANO DE TAL"));
    const QString Arquivo = testutil::TempPath("incompleto.pdf");
    TPdfQuebrado W;
    W.SetPreview(&P.Preview());
    W.SetFileName(Arquivo);
    EXPECT_THROW(W.PrintReportTo(), Exception);
    EsperarAssinantes(Arquivo, {});
    EXPECT_FALSE(QFile::exists(TnAssinadorPDF::NomeLog(Arquivo))) << "the signer never ran";
}

}  // namespace
