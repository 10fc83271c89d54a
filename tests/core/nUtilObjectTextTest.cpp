// nUtilObjectText: components through strings, streams and files in the text form.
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
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"

namespace {

// The identifiers matter beyond this file's C++: the text form stores the value by name, as in
// "Tipo = utQR".
TARNEX_ENUM(TUoTipo, utBarras, utQR)

// Its constructor sets non-default values, so a fresh instance differs from the defaults.
class TUoConfig : public TComponent {
    TARNEX_CLASS(TUoConfig, TComponent)
public:
    explicit TUoConfig(TComponent* AOwner = nullptr) : TComponent(AOwner) {
        Largura = 300;
        Legenda = QStringLiteral("Código");
    }
    // The list still belongs to the component; callers fill it in place and must not free it.
    TStringList* Linhas() const { return FLinhas.get(); }
    // The initial 0 equals the default declared below, but the constructor then raises it to 300.
    // That gap lets a test tell comparison with a fresh instance from comparison with declared
    // defaults.
    Integer Largura = 0;
    QString Legenda;
    TUoTipo Tipo = utBarras;
    double Escala = 0;
    QString Observacao;

private:
    // Created by the member initializer, so Linhas() is valid as soon as the constructor body
    // runs.
    std::unique_ptr<TStringList> FLinhas = std::make_unique<TStringList>();
};

// The order of these lines is the order of the properties in the written text, which the tests
// compare literally. "Observação" is accented on purpose here although the field is not, to
// exercise a property name beyond ASCII.
TARNEX_IMPLEMENT_CLASS(TUoConfig) {
    P.Integer("Largura", &TUoConfig::Largura).Default(0);
    P.String("Legenda", &TUoConfig::Legenda);
    P.Enum("Tipo", &TUoConfig::Tipo).Default(utBarras);
    P.Float("Escala", &TUoConfig::Escala);
    P.Strings("Linhas", &TUoConfig::Linhas);
    P.String("Observação", &TUoConfig::Observacao);
}

// Registered but without properties of its own; it serves as a class that the reader knows and a
// filter can still refuse.
class TUoOutra : public TComponent {
    TARNEX_CLASS(TUoOutra, TComponent)
public:
    explicit TUoOutra(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
};

TARNEX_IMPLEMENT_CLASS(TUoOutra) {}

class nUtilObjectText_Test : public ::testing::Test {
protected:
    // The reader finds classes by name, so without registration even valid text would raise
    // EReadError, as the unregistered TNaoRegistrada does below.
    static void SetUpTestSuite() { RegisterClasses({TUoConfig::StaticClass(), TUoOutra::StaticClass()}); }
    static void TearDownTestSuite() { UnRegisterClasses({TUoConfig::StaticClass(), TUoOutra::StaticClass()}); }

    // If TMPDIR is unset, the empty path makes QDir use the current directory.
    static QString TempFile(const QString& Name) { return QDir(qEnvironmentVariable("TMPDIR")).filePath(Name); }
};

// Changes every property except Legenda and Observacao. Those two keep their fresh values, so they
// must be absent from text written against a fresh instance.
std::unique_ptr<TUoConfig> Sample() {
    auto Config = std::make_unique<TUoConfig>();
    Config->SetName(QStringLiteral("Config1"));
    Config->Largura = 640;
    Config->Tipo = utQR;
    Config->Escala = 1.5;
    Config->Linhas()->Add(QStringLiteral("linha"));
    return Config;
}

TEST_F(nUtilObjectText_Test, TextIsWrittenAgainstAFreshInstanceOfTheClass) {
    const auto Config = Sample();
    // Legenda keeps the constructor's value, so only what differs from a fresh instance is written.
    EXPECT_EQ(nUtilObjectText::ComponenteParaTexto(Config.get()),
              QStringLiteral("inherited Config1: TUoConfig\r\n"
                             "  Largura = 640\r\n"
                             "  Tipo = utQR\r\n"
                             "  Escala = 1.5\r\n"
                             "  Linhas.Strings = (\r\n"
                             "    'linha')\r\n"
                             "end\r\n"));
    // An explicit ancestor is used as given.
    TUoConfig Ancestor;
    // Equal to the sample's 640, so the property no longer differs and its line disappears.
    Ancestor.Largura = 640;
    EXPECT_EQ(nUtilObjectText::ComponenteParaTexto(Config.get(), &Ancestor).count(QStringLiteral("Largura")), 0);
    // Keeping its defaults, a component gives the header line and "end" only.
    TUoConfig Fresh;
    // The component has no name, so the header carries the class alone, without "name: ".
    EXPECT_EQ(nUtilObjectText::ComponenteParaTexto(&Fresh), QStringLiteral("inherited TUoConfig\r\nend\r\n"));
}

TEST_F(nUtilObjectText_Test, TextReadsBackIntoAnEqualComponentOfTheSameClass) {
    const auto Config = Sample();
    Config->Legenda = QStringLiteral("Município");
    const QString Text = nUtilObjectText::ComponenteParaTexto(Config.get());
    // Without a root, the reader creates the component and the caller owns it.
    std::unique_ptr<TComponent> Read(nUtilObjectText::LerComponenteTexto(Text));
    auto* Copy = dynamic_cast<TUoConfig*>(Read.get());
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->Name(), QStringLiteral("Config1"));
    EXPECT_EQ(Copy->Largura, 640);
    EXPECT_EQ(Copy->Legenda, QStringLiteral("Município"));
    EXPECT_EQ(Copy->Tipo, utQR);
    EXPECT_EQ(Copy->Escala, 1.5);
    EXPECT_EQ(Copy->Linhas()->ToStringList(), QStringList{QStringLiteral("linha")});
    // Writing the copy again must give the same text, which covers the header and the property
    // order besides the values checked above.
    EXPECT_EQ(nUtilObjectText::ComponenteParaTexto(Copy), Text);

    // Into a given root.
    TUoConfig Root;
    // A given root is filled in place and returned, not replaced, so the result must not be owned
    // a second time; here it lives on the stack.
    EXPECT_EQ(nUtilObjectText::LerComponenteTexto(Text, &Root), &Root);
    EXPECT_EQ(Root.Largura, 640);
}

TEST_F(nUtilObjectText_Test, NamesBeyondAsciiSurviveTheString) {
    TUoConfig Config;
    Config.Observacao = QStringLiteral("é");
    const QString Text = nUtilObjectText::ComponenteParaTexto(&Config);
    // The value é is code 233 and is written as #233, while the accented property name stays as it
    // is.
    EXPECT_EQ(Text, QStringLiteral("inherited TUoConfig\r\n  Observação = #233\r\nend\r\n"));
    std::unique_ptr<TComponent> Read(nUtilObjectText::LerComponenteTexto(Text));
    EXPECT_EQ(dynamic_cast<TUoConfig*>(Read.get())->Observacao, QStringLiteral("é"));
}

TEST_F(nUtilObjectText_Test, StreamsOfEitherFormAreReadFromTheirPosition) {
    const auto Config = Sample();
    TBytesStream Stream(QByteArray("prefixo"));
    // Moves past the seven bytes of "prefixo" so that writing appends instead of overwriting them.
    Stream.Seek(0, soEnd);
    nUtilObjectText::GravarComponenteStream(Config.get(), Stream);
    EXPECT_EQ(Stream.Position(), 7) << "left at the start of the written text";
    // The stream form starts with "object", whereas the string form above starts with "inherited".
    EXPECT_TRUE(Stream.Bytes().mid(7).startsWith("object Config1: TUoConfig\r\n"));
    // No seek is needed, since the write left the position at the start of its text.
    std::unique_ptr<TComponent> FromText(nUtilObjectText::LerComponente(Stream));
    EXPECT_EQ(dynamic_cast<TUoConfig*>(FromText.get())->Largura, 640);

    TBytesStream Binary(QByteArray("xy"));
    Binary.Seek(0, soEnd);
    rtl::WriteComponent(Binary, Config.get());
    // The binary write does not go back to its start by itself here, so the position is set just
    // past the two bytes "xy".
    Binary.SetPosition(2);
    std::unique_ptr<TComponent> FromBinary(nUtilObjectText::LerComponente(Binary));
    EXPECT_EQ(dynamic_cast<TUoConfig*>(FromBinary.get())->Tipo, utQR);
    // The read has consumed the whole component, leaving the stream ready for whatever might
    // follow it.
    EXPECT_EQ(Binary.Position(), Binary.Size());

    TBytesStream Neither(QByteArray("<config/>"));
    EXPECT_THROW(nUtilObjectText::LerComponente(Neither), EReadError);
}

TEST_F(nUtilObjectText_Test, ReadErrorsAndRestrictedClasses) {
    EXPECT_THROW(nUtilObjectText::LerComponenteTexto(QStringLiteral("object X: TNaoRegistrada\r\nend\r\n")), EReadError);
    // The class is known here; the property "Nada" is what makes the read fail.
    EXPECT_THROW(nUtilObjectText::LerComponenteTexto(QStringLiteral("object X: TUoConfig\r\n  Nada = 1\r\nend\r\n")),
                 EReadError);
    TReadOptions SoConfig;
    // Compares class references, so exactly TUoConfig passes. TUoOutra is registered, which leaves
    // this filter as the one reason for its refusal.
    SoConfig.AllowClass = [](TClass C) { return C == TUoConfig::StaticClass(); };
    EXPECT_THROW(nUtilObjectText::LerComponenteTexto(QStringLiteral("object X: TUoOutra\r\nend\r\n"), nullptr, SoConfig),
                 EReadError);
    std::unique_ptr<TComponent> Allowed(
        nUtilObjectText::LerComponenteTexto(QStringLiteral("object X: TUoConfig\r\nend\r\n"), nullptr, SoConfig));
    EXPECT_NE(Allowed, nullptr);
}

TEST_F(nUtilObjectText_Test, FilesHoldTheTextFormAndBinaryFilesReadAsText) {
    const auto Config = Sample();
    const QString TextFile = TempFile(QStringLiteral("config.txt"));
    QFile Old(TextFile);
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    // Longer than the component's text, so a write that did not truncate would leave a tail of "z"
    // and fail the comparison below.
    Old.write(QByteArray(4000, 'z'));  // truncated by the write
    Old.close();
    nUtilObjectText::GravarComponenteArquivo(Config.get(), TextFile);
    // The file holds the same text as the string form, so it too is written against a fresh
    // instance.
    EXPECT_EQ(nUtilObjectText::LerArquivoComoTexto(TextFile), nUtilObjectText::ComponenteParaTexto(Config.get()));
    std::unique_ptr<TComponent> Read(nUtilObjectText::LerComponenteArquivo(TextFile));
    EXPECT_EQ(dynamic_cast<TUoConfig*>(Read.get())->Escala, 1.5);

    const QString BinaryFile = TempFile(QStringLiteral("config.bin"));
    {
        // The inner scope closes the file before it is opened again for reading.
        TFileStream Stream(BinaryFile, fmCreate);
        rtl::WriteComponent(Stream, Config.get());
    }
    TBytesStream Expected;
    rtl::WriteComponentText(Expected, Config.get());
    // A binary file is converted while it is read, and the outcome must match the component
    // written directly as text.
    EXPECT_EQ(nUtilObjectText::LerArquivoComoTexto(BinaryFile), QString::fromLatin1(Expected.Bytes()));
    std::unique_ptr<TComponent> FromBinary(nUtilObjectText::LerComponenteArquivo(BinaryFile));
    EXPECT_EQ(dynamic_cast<TUoConfig*>(FromBinary.get())->Largura, 640);

    // Any other file is its bytes as Windows-1252 text.
    const QString Other = TempFile(QStringLiteral("outro.txt"));
    QFile Plain(Other);
    ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so it tells
    // the two decodings apart.
    Plain.write("Munic\xEDpio \x80");
    Plain.close();
    EXPECT_EQ(nUtilObjectText::LerArquivoComoTexto(Other), QStringLiteral("Município €"));

    EXPECT_THROW(nUtilObjectText::LerArquivoComoTexto(TempFile(QStringLiteral("falta.txt"))), EFOpenError);
    EXPECT_THROW(nUtilObjectText::LerComponenteArquivo(TempFile(QStringLiteral("falta.txt"))), EFOpenError);
}

TEST(nUtilObjectText_PegarNomeClasse, FollowsTheFirstLine) {
    struct Case {
        QString Text;
        QString ClassName;
    };
    // The first word must be object or inherited in any case, and the first line must end in CR
    // LF. With a colon, the class name starts two characters after it and runs to the end of the
    // line, so "A:TnBar" loses its T and "TnBar [2]" keeps its index; without one, the rest of the
    // line is the class. Whatever does not fit gives an empty string, not an exception.
    const Case Cases[] = {
        {QStringLiteral("object nFoo: TnBar\r\nend\r\n"), QStringLiteral("TnBar")},
        {QStringLiteral("object TnBar\r\nend\r\n"), QStringLiteral("TnBar")},
        {QStringLiteral("INHERITED nFoo: TnBar\r\nend"), QStringLiteral("TnBar")},
        {QStringLiteral("Object nFoo: TnBar [2]\r\n"), QStringLiteral("TnBar [2]")},
        {QStringLiteral("inline nFoo: TnBar\r\nend\r\n"), QString()},      // only object / inherited
        {QStringLiteral("object nFoo: TnBar"), QString()},                 // no line break
        {QStringLiteral("object nFoo: TnBar\nend\n"), QString()},          // LF alone is no line break
        {QStringLiteral("objeto"), QString()},                             // no blank
        {QStringLiteral("object\r\nX Y\r\n"), QString()},                  // first word "object\r\nX"
        {QStringLiteral("object A:\r\n"), QString()},
        {QStringLiteral("object A:TnBar\r\n"), QStringLiteral("nBar")},    // two characters after ":"
        {QString(), QString()},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(nUtilObjectText::PegarNomeClasse(C.Text), C.ClassName) << C.Text.toStdString();
    }
}

}  // namespace
