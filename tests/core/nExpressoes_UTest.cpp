// The expression set: defaults, copying, clearing, its JSON form and streaming as a sub-object.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/nExpressoes_U.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/db/MemTable.h"

namespace {

// A component holding a set as a published sub-object, as field definitions do.
class TnDonoExpressoesTeste : public TComponent {
    TARNEX_CLASS(TnDonoExpressoesTeste, TComponent)
public:
    explicit TnDonoExpressoesTeste(TComponent* AOwner = nullptr) : TComponent(AOwner) {
        // Reading a stream must fill this existing set rather than replace it; the streaming test
        // checks that Owner still points to the component afterwards.
        FExpressoes->Owner = this;
    }
    TnExpressoes* Expressoes() const { return FExpressoes.get(); }

private:
    // The component owns the set; Expressoes() only lends the pointer.
    std::unique_ptr<TnExpressoes> FExpressoes = std::make_unique<TnExpressoes>();
};
TARNEX_IMPLEMENT_CLASS(TnDonoExpressoesTeste) {
    // The name given here becomes the prefix in the text form, as in
    // "Expressoes.ExpressaoEnabled".
    P.Object("Expressoes", &TnDonoExpressoesTeste::Expressoes);
}

// Each text is different, so two properties swapped while copying would show up in the document.
void Preencher(TnExpressoesField& E) {
    E.SetExpressions("en", "vi", "re", "va", "cl", "ma", true, true);
}

TEST(TnExpressoesField, NewSetHasOnlyTheTwoFalseFlagsInItsDocument) {
    const TnExpressoesField E;
    // Empty texts are left out of the document, but the two flags are written even when false.
    EXPECT_EQ(E.GetAsDocVariant().dump(), R"({"ForcarValor":false,"PermiteAlterarValorCloud":false})");
    EXPECT_TRUE(E.ExpressaoEnabled().isEmpty());
    EXPECT_TRUE(E.ExpressaoMask().isEmpty());
    EXPECT_EQ(E.Dataset(), nullptr);
}

TEST(TnExpressoesField, DocumentListsTheNonEmptyTextsInPublishedOrder) {
    struct TCaso {
        const char* Enabled;
        const char* Visible;
        const char* Required;
        const char* Value;
        const char* Clear;
        const char* Mask;
        bool Forcar;
        bool Cloud;
        const char* Esperado;
    };
    // The expected order is not alphabetical, so the document must keep its insertion order; a
    // plain nlohmann::json would sort the keys. The last row needs the delimiter J because its
    // text contains a bracket followed by a quote, which would end an ordinary raw string.
    const TCaso Casos[] = {
        {"en", "vi", "re", "va", "cl", "ma", true, true,
         R"({"ExpressaoEnabled":"en","ExpressaoVisible":"vi","ExpressaoRequired":"re","ExpressaoValue":"va",)"
         R"("ExpressaoClear":"cl","ExpressaoMask":"ma","ForcarValor":true,"PermiteAlterarValorCloud":true})"},
        {"", "", "", "", "", "ma", false, true,
         R"({"ExpressaoMask":"ma","ForcarValor":false,"PermiteAlterarValorCloud":true})"},
        {"", "vi", "", "IGUAL(A, \"ção\")", "", "", true, false,
         R"J({"ExpressaoVisible":"vi","ExpressaoValue":"IGUAL(A, \"ção\")","ForcarValor":true,"PermiteAlterarValorCloud":false})J"},
    };
    for (const TCaso& C : Casos) {
        TnExpressoesField E;
        E.SetExpressions(QString::fromUtf8(C.Enabled), QString::fromUtf8(C.Visible),
                         QString::fromUtf8(C.Required), QString::fromUtf8(C.Value),
                         QString::fromUtf8(C.Clear), QString::fromUtf8(C.Mask), C.Forcar, C.Cloud);
        EXPECT_EQ(E.GetAsDocVariant().dump(), C.Esperado) << C.Esperado;
    }
}

TEST(TnExpressoesField, AssignCopiesTextsAndFlagsButNotDatasetNorOwner) {
    TkbmMemTable A, B;
    TComponent DonoA, DonoB;
    // Source and target are of different classes here, TnExpressoes and TnExpressoesField, and the
    // copy must still work.
    TnExpressoes Origem;
    Preencher(Origem);
    Origem.SetDataset(&A);
    Origem.Owner = &DonoA;
    TnExpressoesField Destino;
    Destino.SetDataset(&B);
    Destino.Owner = &DonoB;
    Destino.Assign(&Origem);
    // The document holds neither dataset nor owner, so equal documents prove only that texts and
    // flags were copied; the other two are checked on their own.
    EXPECT_EQ(Destino.GetAsDocVariant(), Origem.GetAsDocVariant());
    EXPECT_EQ(Destino.Dataset(), &B);
    EXPECT_EQ(Destino.Owner, &DonoB);

    // Another class: nothing changes, nothing raised.
    TComponent Outro;
    // Kept as a copy taken before the calls, to compare with the state after an unrelated
    // component and a null pointer were assigned.
    const auto Antes = Destino.GetAsDocVariant();
    EXPECT_NO_THROW(Destino.Assign(&Outro));
    EXPECT_NO_THROW(Destino.Assign(nullptr));
    EXPECT_EQ(Destino.GetAsDocVariant(), Antes);
}

TEST(TnExpressoesField, ClearEmptiesTextsAndFlagsButKeepsDatasetAndOwner) {
    TkbmMemTable T;
    TComponent Dono;
    TnExpressoes E;
    Preencher(E);
    E.SetDataset(&T);
    E.Owner = &Dono;
    E.Clear();
    EXPECT_EQ(E.GetAsDocVariant().dump(), R"({"ForcarValor":false,"PermiteAlterarValorCloud":false})");
    // Clearing removes the expressions but not the set's ties to its surroundings, so it can be
    // filled again without setting dataset and owner anew.
    EXPECT_EQ(E.Dataset(), &T);
    EXPECT_EQ(E.Owner, &Dono);
}

TEST(TnExpressoesField, StreamsAsAPublishedSubObject) {
    RegisterClass(TnDonoExpressoesTeste::StaticClass());
    TnDonoExpressoesTeste Dono;
    Dono.SetName("Definicao1");
    // Some texts stay empty on purpose: the text form must leave out ExpressaoVisible, and reading
    // must still give an equal set.
    Dono.Expressoes()->SetExpressions("IGUAL(A, 1)", "", "VAZIO(B)", "", "", "99/99", true, false);
    TBytesStream Binario;
    rtl::WriteComponent(Binario, &Dono);
    TBytesStream Texto;
    rtl::WriteComponentText(Texto, &Dono);
    const QByteArray Forma = Texto.Bytes();
    EXPECT_TRUE(Forma.contains("Expressoes.ExpressaoEnabled = 'IGUAL(A, 1)'")) << Forma.constData();
    EXPECT_FALSE(Forma.contains("ExpressaoVisible")) << Forma.constData();

    for (TBytesStream* Fluxo : {&Binario, &Texto}) {
        // A new stream over the same bytes reads from their start, whatever position the writing
        // left in Fluxo.
        TBytesStream Leitura(Fluxo->Bytes());
        TnDonoExpressoesTeste Copia;
        if (Fluxo == &Binario)
            rtl::ReadComponent(Leitura, &Copia);
        else
            rtl::ReadComponentText(Leitura, &Copia);
        EXPECT_EQ(Copia.Expressoes()->GetAsDocVariant(), Dono.Expressoes()->GetAsDocVariant());
        EXPECT_EQ(Copia.Expressoes()->Owner, &Copia);
    }
}

}  // namespace
