// nUtilObjectText: components kept as text in strings, streams and files.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <memory>

#include "core/nUtilObjectText.h"
#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypeInfo.h"

namespace {

// The text form stores these values by name, as in "Modo = otMatriz", so renaming one changes what
// is written.
TARNEX_ENUM(TOtModo, otLinear, otMatriz)

// The constructor sets values other than the declared defaults, so writing against a fresh
// instance and writing against the defaults give different texts.
class TOtEtiqueta : public TComponent {
    TARNEX_CLASS(TOtEtiqueta, TComponent)
public:
    explicit TOtEtiqueta(TComponent* AOwner = nullptr) : TComponent(AOwner) {
        ++Criadas;
        // The constructor body runs after the member initialisers, so a fresh object has Altura 50
        // while the declared default stays 0.
        Altura = 50;
        Texto = QStringLiteral("Código");
    }
    Integer Altura = 0;
    QString Texto;
    TOtModo Modo = otLinear;
    double Zoom = 0;
    static inline int Criadas = 0;
};

TARNEX_IMPLEMENT_CLASS(TOtEtiqueta) {
    // Properties are written in the order declared here, and the expected texts below depend on
    // it. A value equal to its default is left out when there is no ancestor; the same happens to
    // a Zoom of zero, though no default is declared for it.
    P.Integer("Altura", &TOtEtiqueta::Altura).Default(0);
    P.String("Texto", &TOtEtiqueta::Texto);
    P.Enum("Modo", &TOtEtiqueta::Modo).Default(otLinear);
    P.Float("Zoom", &TOtEtiqueta::Zoom);
}

// A second registered class that a reader could build. Its counter lets a test prove that the
// constructor didn't run.
class TOtIntrusa : public TComponent {
    TARNEX_CLASS(TOtIntrusa, TComponent)
public:
    explicit TOtIntrusa(TComponent* AOwner = nullptr) : TComponent(AOwner) { ++Criadas; }
    static inline int Criadas = 0;
};

TARNEX_IMPLEMENT_CLASS(TOtIntrusa) {}

class ObjectText : public ::testing::Test {
protected:
    // Reading finds a class by the name in the text, so both must be registered before a test
    // reads one back.
    static void SetUpTestSuite() { RegisterClasses({TOtEtiqueta::StaticClass(), TOtIntrusa::StaticClass()}); }
    static void TearDownTestSuite() {
        UnRegisterClasses({TOtEtiqueta::StaticClass(), TOtIntrusa::StaticClass()});
    }
    static QString Arquivo(const QString& Nome) {
        // If TMPDIR isn't set, the path is relative to the current directory.
        return QDir(qEnvironmentVariable("TMPDIR")).filePath(Nome);
    }
    static QByteArray Conteudo(const QString& Nome) {
        QFile F(Nome);
        // ASSERT can't be used in a function that returns a value. After a failed open the result
        // is empty, so the caller's comparison fails as well.
        EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Nome.toStdString();
        return F.readAll();
    }
};

TEST_F(ObjectText, OnlyWhatDiffersFromAFreshInstanceIsWritten) {
    TOtEtiqueta Fresca;
    // Nothing differs, so the header and the end are all that is left. The word "inherited" marks
    // a text written against an ancestor; without one it is "object".
    EXPECT_EQ(nUtilObjectText::ComponenteParaTexto(&Fresca),
              QStringLiteral("inherited TOtEtiqueta\r\nend\r\n"));

    TOtEtiqueta E;
    E.Modo = otMatriz;
    E.Zoom = 2.5;
    // Altura and Texto keep the constructor's values: not written, though they differ from the
    // declared defaults; against no ancestor they are.
    EXPECT_EQ(nUtilObjectText::ComponenteParaTexto(&E),
              QStringLiteral("inherited TOtEtiqueta\r\n  Modo = otMatriz\r\n  Zoom = 2.5\r\nend\r\n"));
    // Zoom now equals the ancestor's 2.5 and drops out, while Modo still differs and stays.
    TOtEtiqueta Ancestral;
    Ancestral.Zoom = 2.5;
    EXPECT_EQ(nUtilObjectText::ComponenteParaTexto(&E, &Ancestral),
              QStringLiteral("inherited TOtEtiqueta\r\n  Modo = otMatriz\r\nend\r\n"));
    TBytesStream SemAncestral;
    // With no ancestor given, the declared defaults are the reference: 50 differs from 0 and is
    // written.
    nUtilObjectText::GravarComponenteStream(&E, SemAncestral);
    EXPECT_TRUE(SemAncestral.Bytes().contains("Altura = 50")) << SemAncestral.Bytes().constData();

    // The file form writes against a fresh instance too, and truncates a longer old file.
    const QString Nome = Arquivo(QStringLiteral("etiqueta.txt"));
    {
        QFile Velho(Nome);
        ASSERT_TRUE(Velho.open(QIODevice::WriteOnly));
        // Longer than the new text, so without truncation a tail of x's would remain and break the
        // comparison below. The block closes the file before it is written again.
        Velho.write(QByteArray(4000, 'x'));
    }
    nUtilObjectText::GravarComponenteArquivo(&E, Nome);
    EXPECT_EQ(Conteudo(Nome), nUtilObjectText::ComponenteParaTexto(&E).toLatin1());
}

TEST_F(ObjectText, AFileReadsBackAsAnEqualComponentOfItsClass) {
    TOtEtiqueta E;
    E.SetName(QStringLiteral("Barras1"));
    E.Altura = 80;
    E.Texto = QStringLiteral("Olá, João");
    E.Modo = otMatriz;
    const QString Nome = Arquivo(QStringLiteral("barras.txt"));
    nUtilObjectText::GravarComponenteArquivo(&E, Nome);

    // The reader builds the object and the caller owns it, hence the unique_ptr.
    std::unique_ptr<TComponent> Lido(nUtilObjectText::LerComponenteArquivo(Nome));
    // The cast checks that the class named in the file was built; the test has to stop on null
    // because the pointer is used next.
    auto* Copia = dynamic_cast<TOtEtiqueta*>(Lido.get());
    ASSERT_NE(Copia, nullptr);
    EXPECT_EQ(Copia->Name(), QStringLiteral("Barras1"));
    EXPECT_EQ(Copia->Altura, 80);
    EXPECT_EQ(Copia->Texto, QStringLiteral("Olá, João"));
    EXPECT_EQ(Copia->Modo, otMatriz);
    // Zoom wasn't in the file, so this value comes from the constructor of the object that was
    // read.
    EXPECT_EQ(Copia->Zoom, 0.0);
    // The text survives a QString both ways.
    const QString Texto = nUtilObjectText::ComponenteParaTexto(&E);
    std::unique_ptr<TComponent> DoTexto(nUtilObjectText::LerComponenteTexto(Texto));
    EXPECT_EQ(nUtilObjectText::ComponenteParaTexto(DoTexto.get()), Texto);
    // Into a given root, which is returned.
    TOtEtiqueta Raiz;
    // The returned pointer is the caller's own root on the stack, so it must not be deleted or put
    // in a unique_ptr.
    EXPECT_EQ(nUtilObjectText::LerComponenteTexto(Texto, &Raiz), &Raiz);
    EXPECT_EQ(Raiz.Texto, QStringLiteral("Olá, João"));
}

TEST_F(ObjectText, AFileNamingAnotherClassIsRefusedBeforeItIsBuilt) {
    TOtIntrusa I;
    const QString Nome = Arquivo(QStringLiteral("intrusa.txt"));
    nUtilObjectText::GravarComponenteArquivo(&I, Nome);
    TReadOptions Opcoes;
    // The file is well formed and its class is registered, so these options are the reason it is
    // refused.
    Opcoes.RootClass = TOtEtiqueta::StaticClass();
    Opcoes.AllowClass = [](TClass C) { return C == TOtEtiqueta::StaticClass(); };
    const int Antes = TOtIntrusa::Criadas;
    // The delete frees the component should the call return one; when it throws, the delete isn't
    // reached.
    EXPECT_THROW(delete nUtilObjectText::LerComponenteArquivo(Nome, Opcoes), EReadError);
    EXPECT_EQ(TOtIntrusa::Criadas, Antes);
}

TEST_F(ObjectText, BadInputRaises) {
    const QString Lixo = Arquivo(QStringLiteral("lixo.txt"));
    {
        QFile F(Lixo);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("isto não é um componente\r\n");
    }
    EXPECT_THROW(delete nUtilObjectText::LerComponenteArquivo(Lixo), EReadError);
    // A file that can't be opened has its own exception type, apart from EReadError for content
    // that can't be read.
    EXPECT_THROW(delete nUtilObjectText::LerComponenteArquivo(Arquivo(QStringLiteral("falta.txt"))),
                 EFOpenError);
    EXPECT_THROW(
        delete nUtilObjectText::LerComponenteTexto(QStringLiteral("object X: TOtDesconhecida\r\nend\r\n")),
        Exception);
    // The class is known but has no property named Cor, and an unknown property must not be
    // skipped silently.
    EXPECT_THROW(delete nUtilObjectText::LerComponenteTexto(
                     QStringLiteral("object X: TOtEtiqueta\r\n  Cor = 1\r\nend\r\n")),
                 Exception);
    // A truncated text is refused, not half read.
    TOtEtiqueta Raiz;
    // 7 differs both from the constructor's 50 and from the 9 in the text, so a partial read would
    // show.
    Raiz.Altura = 7;
    EXPECT_THROW(nUtilObjectText::LerComponenteTexto(
                     QStringLiteral("object X: TOtEtiqueta\r\n  Altura = 9\r\n"), &Raiz),
                 Exception);
    EXPECT_EQ(Raiz.Altura, 7);
}

TEST_F(ObjectText, StreamsAreWrittenAndReadAtTheirPosition) {
    TOtEtiqueta E;
    E.Altura = 12;
    TBytesStream S(QByteArray("cabeca"));
    // Moves past the six bytes already there, so the component is appended and the start of the
    // stream isn't overwritten.
    S.Seek(0, soEnd);
    nUtilObjectText::GravarComponenteStream(&E, S, nullptr);
    // After writing, the position is back at the start of the component (6), which is why the read
    // below needs no seek.
    EXPECT_EQ(S.Position(), 6);
    EXPECT_TRUE(S.Bytes().mid(6).startsWith("object TOtEtiqueta\r\n"));
    std::unique_ptr<TComponent> Texto(nUtilObjectText::LerComponente(S));
    EXPECT_EQ(dynamic_cast<TOtEtiqueta*>(Texto.get())->Altura, 12);

    TBytesStream B(QByteArray("ab"));
    B.Seek(0, soEnd);
    // The binary writer is used here, so the position is set back by hand. The same LerComponente
    // call must recognise both forms.
    rtl::WriteComponent(B, &E);
    B.SetPosition(2);
    std::unique_ptr<TComponent> Binario(nUtilObjectText::LerComponente(B));
    EXPECT_EQ(dynamic_cast<TOtEtiqueta*>(Binario.get())->Altura, 12);
}

TEST_F(ObjectText, AFileIsShownAsText) {
    TOtEtiqueta E;
    E.Texto = QStringLiteral("Olá");
    const QString Binario = Arquivo(QStringLiteral("etiqueta.bin"));
    {
        TFileStream F(Binario, fmCreate);
        rtl::WriteComponent(F, &E);
    }
    ASSERT_TRUE(Conteudo(Binario).startsWith("TPF0"));
    // The binary form is written without an ancestor, so Altura 50 appears while Modo and Zoom,
    // both at their defaults, don't. Text outside ASCII comes as character codes: á is #225.
    EXPECT_EQ(nUtilObjectText::LerArquivoComoTexto(Binario),
              QStringLiteral("object TOtEtiqueta\r\n  Altura = 50\r\n  Texto = 'Ol'#225\r\nend\r\n"));

    const QString Ansi = Arquivo(QStringLiteral("ansi.txt"));
    {
        QFile F(Ansi);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        // Not a component, so the bytes are decoded as Windows-1252. 0x80 tells it from Latin-1,
        // where that code is a control character and not the euro sign.
        F.write("a\xE7\xE3o \x80");
    }
    EXPECT_EQ(nUtilObjectText::LerArquivoComoTexto(Ansi), QStringLiteral("ação €"));
}

TEST_F(ObjectText, ClassNameOfATextForm) {
    // The keyword may be in either case and the name may be missing, but the header line must be
    // ended: the same header without a line break gives an empty result. The third row shows that
    // no "end" is needed.
    const struct {
        const char* Texto;
        const char* Classe;
    } Casos[] = {
        {"object nFoo: TnBar\r\nend\r\n", "TnBar"},
        {"object TnBar\r\nend\r\n", "TnBar"},
        {"INHERITED Nome: TnBar\r\n", "TnBar"},
        {"inline nFoo: TnBar\r\nend\r\n", ""},
        {"object nFoo: TnBar", ""},
        {"objeto nFoo: TnBar\r\n", ""},
        {"object\r\n", ""},
    };
    for (const auto& Caso : Casos) {
        EXPECT_EQ(nUtilObjectText::PegarNomeClasse(QString::fromLatin1(Caso.Texto)),
                  QString::fromLatin1(Caso.Classe))
            << Caso.Texto;
    }
}

}  // namespace
