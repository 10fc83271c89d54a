// Right values: the stream bytes as the suite's other programs read them, the reader's other
// forms and its errors, keys, merging, text forms and comparisons, the type registry, the blob.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <functional>

#include "core/nUtil/Produto.h"
#include "data/util/nUtilZip.h"
#include "platform/classes/Stream.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"
#include "users/nDadosDireito_U.h"
#include "users/nFraDireitoUsuario_U.h"

namespace {

using nDadosDireito_U::LerStreamDireitos;
using nDadosDireito_U::StreamDireitos;

// Blanks only group the digits for the eye: "0201 0264" gives the four bytes 02 01 02 64.
QByteArray Hex(const char* Texto) {
    return QByteArray::fromHex(QByteArray(Texto).replace(' ', ""));
}

// T cannot be deduced from a lambda, so callers name the class. Valor runs last, on an object that
// already has its type and key, and whatever it leaves alone keeps the class's default.
template <class T>
std::unique_ptr<TnDadosDireito> Novo(Byte ATipo, Int64 AKey, const std::function<void(T&)>& Valor) {
    auto D = std::make_unique<T>();
    D->Tipo = ATipo;
    D->KeyHash = AKey;
    Valor(*D);
    return D;
}

// Takes ownership of D. The list holds unique_ptrs, which an initializer list could not move from,
// hence the push_back.
TnListaDadosDireito Lista(std::unique_ptr<TnDadosDireito> D) {
    TnListaDadosDireito L;
    L.push_back(std::move(D));
    return L;
}

QString MensagemDe(const std::function<void()>& F) {
    try {
        F();
    } catch (const Exception& E) {
        return E.Message();
    }
    return QStringLiteral("<none>");
}

// The type registry is shared by the whole process, so it is rebuilt on both sides of each test.
class nDadosDireitoTest : public ::testing::Test {
protected:
    void SetUp() override {
        nDadosDireito_U::LimparTiposDireito();
        nDadosDireito_U::RegistrarTiposDireito();
    }
    // Some tests add a type at index 9 or register for another product; without this rebuild their
    // registry would reach whatever runs next.
    void TearDown() override {
        nDadosDireito_U::LimparTiposDireito();
        nDadosDireito_U::RegistrarTiposDireito();
    }
};

}  // namespace

// Each entry is Tipo, key, value, and each item carries a leading byte for its form. The list
// starts with 01 and ends with 00.
TEST_F(nDadosDireitoTest, StreamBytesAndRoundTrip) {
    struct Case {
        const char* Nome;
        std::unique_ptr<TnDadosDireito> Valor;
        const char* Entrada;  // between 01 and 00
    };
    // Integers take the shortest signed form: 02 for one byte, 03 for two, 04 for four, 13 for
    // eight, low byte first. So key 127 is 02 7F but 128 is 03 80 00, and word 40000, above 32767,
    // needs 04 40 9C 00 00. ASCII text uses 06 with a one-byte length, other text uses 14 with a
    // four-byte count of UTF-8 bytes (six for "Ação"), and empty text is 12 with a zero length.
    Case Cases[] = {
        {"key 100, word 200", Novo<TnDadosDirWord>(1, 100, [](auto& D) { D.Direito = 200; }), "0201 0264 03C800"},
        {"key 2^31, word 40000", Novo<TnDadosDirWord>(0, 2147483648LL, [](auto& D) { D.Direito = 40000; }),
         "0200 13 0000008000000000 04409C0000"},
        {"key 2^32-1, word2 65535", Novo<TnDadosDirWord2>(4, 4294967295LL, [](auto&) {}),
         "0204 13 FFFFFFFF00000000 04FFFF0000"},
        {"string ABC", Novo<TnDadosDirString>(2, 0, [](auto& D) { D.Direito = QStringLiteral("ABC"); }),
         "0202 0200 06 03414243"},
        {"empty string", Novo<TnDadosDirString>(6, 127, [](auto&) {}), "0206 027F 12 00000000"},
        {"string Ação", Novo<TnDadosDirString>(2, 128, [](auto& D) { D.Direito = QStringLiteral("Ação"); }),
         "0202 038000 14 06000000 41C3A7C3A36F"},
        {"duplo 12;3", Novo<TnDadosDirWordDuplo>(5, 1, [](auto& D) { D.SetAsString(QStringLiteral("12;3")); }),
         "0205 0201 020C 0203"},
        {"duplo -1;300 sign-extended", Novo<TnDadosDirWordDuplo>(5, 1, [](auto& D) { D.TipoRelatorio = 300; }),
         "0205 0201 02FF 032C01"},
    };
    for (Case& C : Cases) {
        SCOPED_TRACE(C.Nome);
        const QByteArray Esperado = Hex("01") + Hex(C.Entrada) + Hex("00");
        // The list owns its entries, so it gets a clone and C.Valor stays available for the
        // comparisons below.
        const TnListaDadosDireito L = Lista(C.Valor->Clone());
        EXPECT_EQ(StreamDireitos(L).toHex(' '), Esperado.toHex(' '));
        const TnListaDadosDireito Lido = LerStreamDireitos(Esperado);
        // Stops here on a wrong count, since the next checks index the first entry.
        ASSERT_EQ(Lido.size(), 1u);
        EXPECT_STREQ(Lido[0]->ClassName(), C.Valor->ClassName());
        EXPECT_EQ(Lido[0]->Tipo, C.Valor->Tipo);
        EXPECT_EQ(Lido[0]->KeyHash, C.Valor->KeyHash);
        EXPECT_EQ(Lido[0]->AsString(), C.Valor->AsString());
    }
}

TEST_F(nDadosDireitoTest, ListKeepsItsOrderAndAnEmptyListIsTwoBytes) {
    TnListaDadosDireito L;
    // Word 56 is 38 in hex, so this entry becomes 02 00, 02 05, 02 38. The higher key stays in
    // front: the writer does not sort by key or type.
    L.push_back(Novo<TnDadosDirWord>(0, 5, [](auto& D) { D.Direito = 56; }));
    L.push_back(Novo<TnDadosDirString>(2, 3, [](auto& D) { D.Direito = QStringLiteral("x"); }));
    EXPECT_EQ(StreamDireitos(L), Hex("01 0200 0205 0238 0202 0203 0601 78 00"));
    EXPECT_EQ(StreamDireitos({}), Hex("0100"));
    EXPECT_TRUE(LerStreamDireitos(Hex("0100")).empty());
}

TEST_F(nDadosDireitoTest, ReaderTakesTheOtherIntegerAndStringForms) {
    // Tipo and word as 32-bit, key as 64-bit although small, then strings as 0C and 12.
    const QByteArray Stream = Hex(
        "01"
        "0401000000 130A00000000000000 0438000000"
        "0202 0201 0C03000000 414243"
        "0206 0202 1202000000 E700 6100"
        "00");
    // The writer would pick shorter forms for these values, but the reader must accept any width:
    // 13 0A followed by seven zero bytes is key 10, and 04 38 00 00 00 is word 56. After 0C the
    // length counts bytes; after 12 it counts UTF-16 units, so 2 covers the four bytes E7 00 61
    // 00.
    const TnListaDadosDireito L = LerStreamDireitos(Stream);
    ASSERT_EQ(L.size(), 3u);
    EXPECT_EQ(L[0]->KeyHash, 10);
    EXPECT_EQ(L[0]->AsInteger(), 56);
    EXPECT_EQ(L[1]->AsString(), QStringLiteral("ABC"));
    EXPECT_EQ(L[2]->AsString(), QStringLiteral("ça"));
}

TEST_F(nDadosDireitoTest, BadStreamsFailTheWholeRead) {
    // The first entry is valid and the second has Tipo 9, which is not registered. The error comes
    // out of the whole call, so the caller gets no partial list.
    EXPECT_EQ(MensagemDe([] { LerStreamDireitos(Hex("01 0200 0201 0238 0209 0201 0201 00")); }),
              QStringLiteral("GetDireitoUsuarioFraClass index 9 não existe!"));
    // Malformed bytes raise EReadError, unlike the unknown type above, whose error comes from the
    // registry lookup. The kinds of value are not converted: a string where a word belongs is an
    // error even if its text were a number.
    const char* Ruins[] = {
        "01 0200 0201",              // cut in the middle of an entry
        "01 0200 0201 0238",         // no end of list
        "01 0200 0201 06014100",     // a string where a word is expected
        "01 0202 0201 0238 00",      // an integer where a string is expected
        "01 0200 06014100 0238 00",  // a string as key
        "",                          // nothing at all
    };
    for (const char* R : Ruins) {
        SCOPED_TRACE(R);
        EXPECT_THROW(LerStreamDireitos(Hex(R)), EReadError);
    }
}

TEST_F(nDadosDireitoTest, KeyIsTheUnsignedCrcOfOneBytePerUnit) {
    // This key is above 2^31, so it must be held in 64 bits; as a signed 32-bit number it would
    // turn negative and no longer match.
    EXPECT_EQ(nDadosDireito_U::GerarHash(QStringLiteral("dirInclusao")), 3966319089LL);
    // mid(8) drops the eight characters of "ABCDEFG_", leaving the same text and so the same key.
    EXPECT_EQ(nDadosDireito_U::GerarHash(QStringLiteral("ABCDEFG_dirInclusao").mid(8)), 3966319089LL);
    // Both ç and ã are hashed as a question mark, so names that differ only in such letters share
    // one key.
    EXPECT_EQ(nDadosDireito_U::GerarHash(QStringLiteral("Ação")), nDadosDireito_U::GerarHash(QStringLiteral("A??o")));
    // Upper and lower case count: a change of case in a right's name gives it another key.
    EXPECT_NE(nDadosDireito_U::GerarHash(QStringLiteral("dirinclusao")), 3966319089LL);
}

TEST_F(nDadosDireitoTest, AssignMaxMergesByTheRulesOfEachClass) {
    struct Case {
        Word Este, Origem, Resultado;
    };
    // The merge is neither a plain maximum nor a plain bitwise or. 8 with 16 gives 24 and 1 with 8
    // gives 9, both joined by bits, yet 2 with 4 gives 4 instead of 6, 8 with 2 stays 8 instead of
    // 10, and 1 with 56 gives 56 instead of 57.
    const Case Words[] = {{2, 4, 4},   {4, 2, 4},   {8, 16, 24}, {8, 2, 8},  {8, 4, 12}, {1, 56, 56},
                          {2, 56, 56}, {24, 56, 56}, {56, 2, 56}, {56, 8, 56}, {1, 8, 9},  {2, 1, 2}};
    for (const Case& C : Words) {
        // The target is a TnDadosDirWord and the source a TnDadosDirWord2, so the two word classes
        // must merge with each other.
        TnDadosDirWord A;
        TnDadosDirWord2 B;
        A.Direito = C.Este;
        B.Direito = C.Origem;
        A.AssignMax(B);
        EXPECT_EQ(A.Direito, C.Resultado) << C.Este << " + " << C.Origem;
    }
    // Order matters as the stored rows were merged: 4 then 16 keeps 16, 16 then 4 gives 20.
    TnDadosDirWord X, Y;
    X.Direito = 4;
    Y.Direito = 16;
    X.AssignMax(Y);
    EXPECT_EQ(X.Direito, 16);
    X.Direito = 16;
    Y.Direito = 4;
    X.AssignMax(Y);
    EXPECT_EQ(X.Direito, 20);

    // Texts are joined with a line break, and only when both sides have content, so an empty side
    // adds no blank line.
    const QString Textos[][3] = {{"", "A", "A"}, {"A", "B", "A\r\nB"}, {"A", "", "A"}, {"", "", ""}};
    for (const auto& T : Textos) {
        TnDadosDirString A, B;
        A.Direito = T[0];
        B.Direito = T[1];
        A.AssignMax(B);
        EXPECT_EQ(A.Direito, T[2]);
    }

    // Each half is merged on its own and keeps the larger number: 5 against -3 gives 5, and -1
    // against 7 gives 7.
    TnDadosDirWordDuplo D, E;
    D.SetAsString(QStringLiteral("5;-1"));
    E.SetAsString(QStringLiteral("-3;7"));
    D.AssignMax(E);
    EXPECT_EQ(D.AsString(), QStringLiteral("5;7"));

    // Another class changes nothing.
    TnDadosDirWord W;
    W.Direito = 8;
    TnDadosDirString S;
    S.Direito = QStringLiteral("z");
    W.AssignMax(S);
    S.AssignMax(W);
    D.AssignMax(W);
    EXPECT_EQ(W.Direito, 8);
    EXPECT_EQ(S.Direito, QStringLiteral("z"));
    EXPECT_EQ(D.AsString(), QStringLiteral("5;7"));
}

TEST_F(nDadosDireitoTest, WordDuploTextAndIntegerForms) {
    struct Case {
        const char* Texto;
        SmallInt Atividade, Tipo;
        bool NaoEspecificado;
    };
    // A missing half becomes 0, not the -1 of a new value, while a half that is not a number
    // becomes -1 without an error. One half at -1 is enough for the whole pair to count as not
    // specified, so "4;y" does, but "" (0 and 0) does not.
    const Case Cases[] = {
        {"7", 7, 0, false}, {"x;2", -1, 2, true}, {"12;3", 12, 3, false}, {"", 0, 0, false}, {"4;y", 4, -1, true},
    };
    for (const Case& C : Cases) {
        TnDadosDirWordDuplo D;
        D.SetAsString(QString::fromUtf8(C.Texto));
        EXPECT_EQ(D.Atividade, C.Atividade) << C.Texto;
        EXPECT_EQ(D.TipoRelatorio, C.Tipo) << C.Texto;
        EXPECT_EQ(D.EhNaoEspecificado(), C.NaoEspecificado) << C.Texto;
    }
    TnDadosDirWordDuplo D;
    D.SetAsString(QStringLiteral("12;-2"));
    // The activity fills the low 16 bits and the report type the high 16: 12 is 000C and -2 is
    // FFFE. The cast avoids comparing a negative integer with an unsigned constant.
    EXPECT_EQ(static_cast<Cardinal>(D.AsInteger()), 0xFFFE000Cu);
    TnDadosDirWordDuplo E;
    // Unpacking must restore the sign of each half, or -2 would come back as 65534.
    E.SetAsInteger(D.AsInteger());
    EXPECT_EQ(E.AsString(), QStringLiteral("12;-2"));
}

TEST_F(nDadosDireitoTest, WordTextErrorsLeaveTheValue) {
    TnDadosDirWord W;
    W.SetAsString(QStringLiteral("24"));
    EXPECT_EQ(W.AsInteger(), 24);
    // The text is converted before the value is stored, so "12a" throws and 24 remains; the
    // leading 12 is not taken.
    EXPECT_THROW(W.SetAsString(QStringLiteral("12a")), EConvertError);
    EXPECT_EQ(W.Direito, 24);
    TnDadosDirString S;
    // A string right holds the number as text, and AsInteger parses it again on each call, so text
    // that is not a number throws only when read as an integer.
    S.SetAsInteger(-5);
    EXPECT_EQ(S.Direito, QStringLiteral("-5"));
    EXPECT_EQ(S.AsInteger(), -5);
    S.Direito = QStringLiteral("abc");
    EXPECT_THROW(S.AsInteger(), EConvertError);
}

// Each class has its own mark for "not specified": 1 for the word, 65535 for Word2, -1 in both
// halves for the pair and empty text for the string. A 1 in a Word2 is therefore not that class's
// default.
TEST_F(nDadosDireitoTest, NewValuesAreNotSpecified) {
    TnDadosDirWord W;
    TnDadosDirWord2 W2;
    TnDadosDirWordDuplo D;
    TnDadosDirString S;
    EXPECT_EQ(W.Direito, 1);
    EXPECT_EQ(W2.Direito, 65535);
    EXPECT_EQ(D.AsString(), QStringLiteral("-1;-1"));
    // The calls go through the base type, so each class must answer with its own mark and its own
    // compatible type.
    const TnDadosDireito* Todos[] = {&W, &W2, &D, &S};
    const Integer Compativel[] = {0, 4, 4, 0};
    for (int I = 0; I < 4; ++I) {
        EXPECT_TRUE(Todos[I]->EhNaoEspecificado()) << Todos[I]->ClassName();
        EXPECT_EQ(Todos[I]->TipoCompativel(), Compativel[I]) << Todos[I]->ClassName();
        EXPECT_EQ(Todos[I]->Tipo, 0);
        EXPECT_EQ(Todos[I]->KeyHash, 0);
    }
}

// Equality here is not symmetric: the class on the left decides how far it looks into the other.
// With 12 and "12;3", the plain word says no and the pair says yes.
TEST_F(nDadosDireitoTest, EhIgualAndAssignDadosAcrossClasses) {
    TnDadosDirWord W;
    W.Direito = 12;
    TnDadosDirWord2 W2;
    W2.Direito = 12;
    TnDadosDirWordDuplo D;
    D.SetAsString(QStringLiteral("12;3"));
    TnDadosDirString S;
    S.Direito = QStringLiteral("Abc");
    TnDadosDirString S2;
    S2.Direito = QStringLiteral("aBC");

    EXPECT_TRUE(W.EhIgual(W2));
    EXPECT_TRUE(W2.EhIgual(W));
    EXPECT_FALSE(W.EhIgual(D));  // a plain word does not look into a pair
    EXPECT_TRUE(W2.EhIgual(D));  // Word2 compares the activity
    EXPECT_TRUE(D.EhIgual(W));
    EXPECT_FALSE(D.EhIgual(S));
    // String rights compare without regard to case, unlike the key hash.
    EXPECT_TRUE(S.EhIgual(S2));
    EXPECT_FALSE(S.EhIgual(W));

    TnDadosDirWord2 A;
    // A Word2 takes only the activity from a pair; the report type 3 is dropped.
    A.AssignDados(D);
    EXPECT_EQ(A.Direito, 12);
    TnDadosDirWordDuplo B;
    B.SetAsString(QStringLiteral("9;9"));
    // The report half is reset to -1, since the word has nothing to put there; the old 9 must not
    // survive beside the new activity.
    B.AssignDados(W);
    EXPECT_EQ(B.AsString(), QStringLiteral("12;-1"));
    TnDadosDirWord C;
    C.Direito = 8;
    // A source of an unsuitable class resets the target to "not specified". AssignMax differs
    // here: it leaves the target as it was.
    C.AssignDados(S);
    EXPECT_TRUE(C.EhNaoEspecificado());
    TnDadosDirString T;
    T.Direito = QStringLiteral("q");
    T.AssignDados(W);
    EXPECT_TRUE(T.EhNaoEspecificado());

    D.Tipo = 5;
    D.KeyHash = 4000000000LL;
    // A clone keeps the class, Tipo and the full 64-bit key as well as the value. EhIgual alone
    // would not show this, as it finds values with different keys or classes equal.
    const std::unique_ptr<TnDadosDireito> Copia = D.Clone();
    EXPECT_STREQ(Copia->ClassName(), "TnDadosDirWordDuplo");
    EXPECT_EQ(Copia->Tipo, 5);
    EXPECT_EQ(Copia->KeyHash, 4000000000LL);
    EXPECT_TRUE(Copia->EhIgual(D));
}

TEST_F(nDadosDireitoTest, RegistryHoldsTheSevenTypesInOrder) {
    // The position in this list is the Tipo written in the stream. Moving an entry would make
    // stored rights load as another class, or fail when the kind of value differs.
    const char* Classes[] = {"TnDadosDirWord",  "TnDadosDirWord",      "TnDadosDirString", "TnDadosDirWord",
                             "TnDadosDirWord2", "TnDadosDirWordDuplo", "TnDadosDirString"};
    ASSERT_EQ(nDadosDireito_U::TiposDireito().size(), 7u);
    for (int I = 0; I < 7; ++I) {
        EXPECT_STREQ(nDadosDireito_U::GetDireitoUsuarioFraClass(I)->Nome, Classes[I]) << I;
        // CreateClone takes the same index as the registry and builds a fresh value of the class
        // found there.
        EXPECT_STREQ(TnDadosDireito::CreateClone(I)->ClassName(), Classes[I]) << I;
    }
    EXPECT_EQ(MensagemDe([] { nDadosDireito_U::GetDireitoUsuarioFraClass(7); }),
              QStringLiteral("GetDireitoUsuarioFraClass index 7 não existe!"));

    // The real-estate edition has no activity rights.
    rtl::SetParams({QStringLiteral("/Produto:Produto02")});
    nUtil::ReiniciarProduto();
    ASSERT_EQ(static_cast<int>(nUtil::PegarProduto()), 2);
    nDadosDireito_U::LimparTiposDireito();
    nDadosDireito_U::RegistrarTiposDireito();
    // The parameters and product can go back at once: the registry was already filled for product
    // 2 and keeps that content until it is cleared.
    rtl::ResetParams();
    nUtil::ReiniciarProduto();
    // The two omitted types leave empty slots instead of closing the gap, so the string type keeps
    // index 6 and its stored entries still load.
    EXPECT_EQ(nDadosDireito_U::TiposDireito().size(), 7u);
    EXPECT_EQ(nDadosDireito_U::TiposDireito()[4].Dados, nullptr);
    EXPECT_EQ(nDadosDireito_U::TiposDireito()[5].Dados, nullptr);
    // An empty slot fails just like an index past the end, so one stored entry of type 4 stops the
    // whole read in this edition. Type 3 still loads.
    EXPECT_EQ(MensagemDe([] { LerStreamDireitos(Hex("01 0204 0201 0238 00")); }),
              QStringLiteral("GetDireitoUsuarioFraClass index 4 não existe!"));
    EXPECT_EQ(LerStreamDireitos(Hex("01 0203 0201 0238 00")).size(), 1u);
}

TEST_F(nDadosDireitoTest, RegistryTakesOnlyRightsFrames) {
    // The frame's class is checked before the list grows, so a refused call leaves the seven types
    // as they were.
    EXPECT_EQ(MensagemDe([] {
                  nDadosDireito_U::SetDireitoUsuarioClass(9, TFrame::StaticClass(), &TnDadosDirWord::ClasseDados);
              }),
              QStringLiteral("SetDireitoUsuarioClass: Classe TFrame não é derivada de TnFraDireitoUsuarioClass."));
    EXPECT_EQ(nDadosDireito_U::TiposDireito().size(), 7u);
    // Registering at index 9 stretches the list from 7 to 10. Slots 7 and 8 stay empty, and
    // looking one up raises the same error as an unknown index.
    nDadosDireito_U::SetDireitoUsuarioClass(9, TnFraDireitoUsuario::StaticClass(), &TnDadosDirString::ClasseDados);
    ASSERT_EQ(nDadosDireito_U::TiposDireito().size(), 10u);
    EXPECT_EQ(nDadosDireito_U::TiposDireito()[9].Frame, TnFraDireitoUsuario::StaticClass());
    EXPECT_EQ(MensagemDe([] { nDadosDireito_U::GetDireitoUsuarioFraClass(8); }),
              QStringLiteral("GetDireitoUsuarioFraClass index 8 não existe!"));
}

TEST_F(nDadosDireitoTest, BlobIsTheStreamZippedAsTrelmo) {
    // The password comes from this environment variable; it must stay set for both the writing and
    // the reading below.
    testutil::TScopedEnv Senha("TARNEX_SENHA_ZIP", QStringLiteral("k9"));
    TnListaDadosDireito L;
    L.push_back(Novo<TnDadosDirWord>(1, 3966319089LL, [](auto& D) { D.Direito = 24; }));
    L.push_back(Novo<TnDadosDirString>(2, 7, [](auto& D) { D.Direito = QStringLiteral("Ação"); }));
    const QByteArray Blob = nDadosDireito_U::GravarBlobDireitos(L);
    ASSERT_FALSE(Blob.isEmpty());

    const QString Arquivo = testutil::TempPath(QStringLiteral("direitos.zip"));
    testutil::WriteAll(Arquivo, Blob);
    // An outside unzip checks the blob independently of the program's own reader. The file path
    // after the script arrives as $0, and -v stops od from replacing repeated lines with an
    // asterisk.
    const QString Saida = testutil::RunTool(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("unzip -P k9 -p \"$0\" trelmo | od -An -tx1 -v"), Arquivo});
    // The output of od is split into lines and spaced, so all blanks go before it is compared with
    // the plain hex.
    EXPECT_EQ(Saida.simplified().remove(u' '), QString::fromLatin1(StreamDireitos(L).toHex()));

    const TnListaDadosDireito Lido = nDadosDireito_U::LerBlobDireitos(Blob);
    EXPECT_EQ(StreamDireitos(Lido), StreamDireitos(L));

    // No rights means no bytes at all, not a zip around the two-byte empty list; reading no bytes
    // gives the empty list back.
    EXPECT_TRUE(nDadosDireito_U::GravarBlobDireitos({}).isEmpty());
    EXPECT_TRUE(nDadosDireito_U::LerBlobDireitos(QByteArray()).empty());

    // An entry stored as a folder name.
    TBytesStream Origem(StreamDireitos(L));
    TBytesStream Pasta;
    // A trailing slash marks a folder in a zip, and folders normally carry no data. The reader
    // must still unpack this entry and find both rights.
    nUtilZip::CompactarStream(Origem, Pasta, QString(), QStringLiteral("trelmo/"));
    EXPECT_EQ(nDadosDireito_U::LerBlobDireitos(Pasta.Bytes()).size(), 2u);
}

TEST_F(nDadosDireitoTest, BlobErrorsComeFromTheZipLayer) {
    TnListaDadosDireito L;
    L.push_back(Novo<TnDadosDirWord>(0, 1, [](auto& D) { D.Direito = 56; }));
    QByteArray Blob;
    {
        // The password is set per block so that the same blob can be written with one and opened
        // with another.
        testutil::TScopedEnv Senha("TARNEX_SENHA_ZIP", QStringLiteral("k9"));
        Blob = nDadosDireito_U::GravarBlobDireitos(L);
    }
    {
        testutil::TScopedEnv Senha("TARNEX_SENHA_ZIP", QStringLiteral("zz"));
        EXPECT_THROW(nDadosDireito_U::LerBlobDireitos(Blob), Exception);
    }
    // This one holds until the end of the test, so the damaged blobs below fail for their content
    // and not for a wrong password.
    testutil::TScopedEnv Senha("TARNEX_SENHA_ZIP", QStringLiteral("k9"));
    QByteArray Danificado = Blob;
    // A zip keeps its directory at the end, so cutting the blob in half removes the index needed
    // to find the entry.
    Danificado.truncate(Blob.size() / 2);
    EXPECT_THROW(nDadosDireito_U::LerBlobDireitos(Danificado), Exception);
    EXPECT_THROW(nDadosDireito_U::LerBlobDireitos(QByteArray("not a zip")), Exception);
    {
        // Overrides the outer value for this block. With no password configured, writing stops
        // with an error instead of producing a blob.
        testutil::TScopedEnv SemSenha("TARNEX_SENHA_ZIP", QString());
        EXPECT_EQ(MensagemDe([&] { nDadosDireito_U::GravarBlobDireitos(L); }),
                  QStringLiteral("Senha padrão de compactação não configurada."));
    }
}
