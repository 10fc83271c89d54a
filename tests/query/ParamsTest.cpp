// Parameter sets: lookups, values, adding and reusing items, typed reading, copies, streams and
// the host's actions and bindings.
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqParams.h"

namespace {

// Both classes are registered during static initialisation; the comma operator drops the results
// of the calls and leaves true for the constant. The stream test needs them, because the text it
// reads back names both classes. Nothing reads the constant, hence maybe_unused.
[[maybe_unused]] const bool Registered =
    (RegisterClass(TnpqPowerParam::StaticClass()), RegisterClass(TnpqParamItem::StaticClass()), true);

// Returns the index AddParam chose, which may be a reused soft-deleted slot rather than the end of
// the list. Fields of Def that are not set here keep their defaults.
Integer Add(TnpqPowerParam& Set, const QString& Alias, TnpqParamType Type = npqptUser,
            bool ForceNew = false) {
    TnpqParamDef Def;
    Def.Alias = Alias;
    Def.ParType = Type;
    Def.ForceNew = ForceNew;
    return Set.AddParam(Def);
}

// Turns a raised Exception into its text, so one EXPECT_EQ checks both that F raised and what it
// said. The parenthesised fallback matches no expected message, so a call that raises nothing
// fails the comparison. Other exception types pass through and fail the test.
QString Message(const std::function<void()>& F) {
    try {
        F();
    } catch (const Exception& E) {
        return E.Message();
    }
    return QStringLiteral("(nothing raised)");
}

TEST(Params, LookupsByAliasAndIndex) {
    TnpqPowerParam Set;
    Add(Set, "Empresa");
    Add(Set, "Periodo");
    Add(Set, "Conta");
    // The component name is made to differ from the alias so that Names(0) can show which of the
    // two it returns.
    Set.Params(0)->SetName("pEmpresa");

    EXPECT_EQ(Set.Param("EMPRESA"), Set.Params(0));  // A-Z case ignored
    // ShowError still has its initial value here, and a missing alias or index raises. Once it is
    // set to false further down, the same kinds of lookup answer nullptr, -1 or false instead.
    EXPECT_EQ(Message([&] { Set.Param("Nada"); }), "Erro: Apelido de Parâmetro [Nada] não existe");
    EXPECT_EQ(Message([&] { Set.IsParamIndex(5); }), "Erro: Índice [5] do parâmetro não existe");
    EXPECT_EQ(Message([&] { Set.GetParamAliasIndex("Nada", true); }),
              "Erro: Apelido de Parâmetro [Nada] não existe");
    EXPECT_EQ(Set.Names(0), "pEmpresa");  // the component name, not the alias
    // An index past the end gives an empty name even while ShowError is on, unlike IsParamIndex
    // above.
    EXPECT_EQ(Set.Names(7), "");

    // An alias is cut to 128 characters both when stored and when looked up.
    const QString Long = QString(130, u'x');
    Add(Set, Long);
    EXPECT_EQ(Set.Params(3)->Alias().size(), 128);
    EXPECT_EQ(Set.GetParamAliasIndex(Long, false), 3);

    // The item keeps its place at index 1 after this flag is set. ParamExists passes over it,
    // whereas GetParamAliasIndex still finds it when the second argument is true.
    Set.Params(1)->IsDeleted = true;
    EXPECT_TRUE(Set.ParamExists("Conta"));
    EXPECT_FALSE(Set.ParamExists("Periodo"));
    EXPECT_TRUE(Set.ShowError);  // left as it was
    EXPECT_EQ(Set.ParamUnCheck("Periodo"), nullptr);
    EXPECT_EQ(Set.GetParamAliasIndex("Periodo", true), 1);
    EXPECT_EQ(Set.ParamStartWith("Per"), Set.Params(1));  // soft-deleted items seen
    EXPECT_EQ(Set.ParamStartWith("per"), nullptr);        // case kept

    Set.ShowError = false;
    EXPECT_EQ(Set.Param("Periodo"), nullptr);
    EXPECT_EQ(Set.GetParamAliasIndex("Periodo", false), -1);
    EXPECT_FALSE(Set.IsParamIndex(-1));
    EXPECT_EQ(Set.Params(9), nullptr);
}

// Alias lookups must stay right after each change that moves, renames, hides or frees an item,
// even though an index was built earlier.
TEST(Params, LookupsFollowRenamesSortsAndRevivals) {
    TnpqPowerParam Set;
    Add(Set, "a");
    Add(Set, "b");
    Set.ShowError = false;
    // This first lookup matters: without it, the steps below would not run against an index that
    // already exists.
    Set.Param("a");  // the alias index is built
    Set.Params(0)->SetAlias("z");
    EXPECT_EQ(Set.Param("a"), nullptr);
    EXPECT_EQ(Set.Param("Z"), Set.Params(0));
    // AddParam gave the items positions 1 and 2, so 5 puts z behind b. After Ordenar, b is at
    // index 0 and z at index 1, and the alias lookup has to follow.
    Set.Params(0)->SetPosition(5);
    Set.Ordenar();
    EXPECT_EQ(Set.GetParamAliasIndex("z", false), 1);
    Set.Params(1)->IsDeleted = true;
    EXPECT_FALSE(Set.ParamExists("z"));
    Set.Params(1)->IsDeleted = false;
    EXPECT_TRUE(Set.ParamExists("z"));
    // The sort left b at index 0. Freeing it moves z from 1 to 0, so a stale index would fail
    // twice: by still finding b, and by looking for z at its former place.
    TnpqParamItem* B = Set.Params(0);
    delete B;  // a freed item leaves the list
    EXPECT_EQ(Set.Count(), 1);
    EXPECT_EQ(Set.Param("b"), nullptr);
    EXPECT_EQ(Set.Param("z"), Set.Params(0));
}

TEST(Params, ValuesAddMissingParametersAndNeverRaise) {
    TnpqPowerParam Set;
    // Reading a missing alias gives empty text and adds nothing: Count is 1 after two reads and
    // one write.
    EXPECT_EQ(Set.Values("x"), "");
    EXPECT_EQ(Set.ControlValue("x"), "");
    Set.SetValues("x", "1");
    ASSERT_EQ(Set.Count(), 1);
    const TnpqParamItem* X = Set.Params(0);
    EXPECT_EQ(X->Value(), "1");
    // A parameter made by writing a value is a filter parameter, not a user one. That decides
    // whether it is streamed, as the stream test leaves filter items out.
    EXPECT_EQ(X->ParType(), npqptFilter);
    EXPECT_TRUE(X->Visible());
    EXPECT_EQ(X->CtrlType(), ntcEdit);
    EXPECT_EQ(X->ComboBoxStyle(), csDropDownList);
    EXPECT_EQ(Set.ControlValue("X"), "1");  // no frame: the value
    // The control setters fall back to the value too. Writing the missing y adds an item, while
    // writing x changes the existing one, hence a Count of 2.
    Set.SetControlValue("y", "2");
    Set.SetParamControlValue("x", "3");
    EXPECT_EQ(Set.Values("y"), "2");
    EXPECT_EQ(Set.ParamControlValue("x"), "3");
    EXPECT_EQ(Set.Count(), 2);

    Set.SetValues("a", "12,5");
    Set.SetValues("b", "abc");
    // Several names separated by semicolons give a list whose elements are typed: "12,5" arrives
    // as the number 12.5, read with a decimal comma. A single name gives the stored text
    // untouched.
    const QVariantList Both = Set.FieldValues("a;b").toList();
    ASSERT_EQ(Both.size(), 2);
    EXPECT_EQ(Both[0].toDouble(), 12.5);
    EXPECT_EQ(Both[1].toString(), "abc");
    EXPECT_EQ(Set.FieldValues("a").toString(), "12,5");  // raw text
    // List elements go to the names by place, so 7 goes to a and is stored as the text "7".
    Set.SetFieldValues("a;b", QVariantList{7, "z"});
    EXPECT_EQ(Set.Values("a"), "7");
    EXPECT_EQ(Set.Values("b"), "z");

    // Limpar leaves one space in each item, not an empty string, and IsNull treats that space as
    // null.
    Set.Limpar();
    Set.ForEach([](TnpqParamItem* I) {
        EXPECT_EQ(I->Value(), " ");
        EXPECT_TRUE(I->IsNull());
    });
}

TEST(Params, AssignValuesTakesSoftDeletedSources) {
    TnpqPowerParam From, To;
    From.SetValues("a", "1");
    From.SetValues("b", "2");
    From.Params(1)->IsDeleted = true;
    To.SetValues("A", "x");
    To.SetValues("b", "y");
    To.SetValues("c", "z");
    // Values are matched by alias without regard to case, so a reaches A. The soft-deleted b still
    // gives its value, and c, which has no source, keeps its own.
    To.AssignValues(&From);
    EXPECT_EQ(To.Values("a"), "1");
    EXPECT_EQ(To.Values("b"), "2");
    EXPECT_EQ(To.Values("c"), "z");
}

TEST(Params, AddParamReusesSoftDeletedSlotsUnlessForcedOrTaken) {
    TnpqPowerParam Set;
    Add(Set, "A");
    Add(Set, "C");
    Set.Params(0)->IsDeleted = true;
    EXPECT_EQ(Add(Set, "B"), 0);  // A's slot, now B
    EXPECT_EQ(Set.Params(0)->Alias(), "B");
    EXPECT_FALSE(Set.Params(0)->IsDeleted);
    // Position comes from Count and not from the slot: the item sits at index 0, but the list
    // still holds two items after the reuse.
    EXPECT_EQ(Set.Params(0)->Position(), 2);  // Count after the addition

    // Slot 1 is free for reuse from here on, yet the forced addition below passes it by and
    // becomes the third item.
    Set.Params(1)->IsDeleted = true;
    EXPECT_EQ(Add(Set, "D", npqptUser, true), 2);  // forced new: appended
    EXPECT_EQ(Set.Params(2)->Position(), 3);

    // A live b: a second B is appended even though a deleted slot exists; lookups keep the first.
    EXPECT_EQ(Add(Set, "b"), 3);
    // Slot 0 holds "B" and slot 3 holds "b". Both match when case is ignored, and the lower index
    // wins.
    EXPECT_EQ(Set.Param("B"), Set.Params(0));

    // The item form copies Position, DataTypes and Requerid and may reuse a slot.
    TnpqParamItem Model;
    Model.SetAlias("E");
    Model.SetPosition(9);
    Model.SetRequerid(true);
    Model.SetNaoGravarValorIni(true);
    Model.SetDataTypesAsString("tiDate;tiNumeric");
    Model.Expressoes()->SetExpressaoValue("IF(1,2,3)");
    EXPECT_EQ(Set.AddParam(&Model, true), 1);  // the deleted C slot, force-new ignored
    const TnpqParamItem* E = Set.Params(1);
    EXPECT_EQ(E->Alias(), "E");
    EXPECT_EQ(E->Position(), 9);
    EXPECT_TRUE(E->Requerid());
    // Model had this set to true, so it is not among the properties the item form of AddParam
    // copies.
    EXPECT_FALSE(E->NaoGravarValorIni());
    EXPECT_EQ(E->DataTypesAsString(), "tiDate;tiNumeric");
    EXPECT_EQ(E->Expressoes()->ExpressaoValue(), "IF(1,2,3)");

    Set.DeleteParams(TnpqParamTypeSet{npqptUser});
    EXPECT_TRUE(Set.HasParams());
    // An empty type set means every type. Deleting only flags the items, so HasParams turns false
    // while Count stays at 4.
    Set.DeleteParams(TnpqParamTypeSet{});
    EXPECT_FALSE(Set.HasParams());
    EXPECT_EQ(Set.Count(), 4);
}

TEST(Params, TypedReading) {
    TnpqParamItem I;
    struct BoolCase {
        const char* Text;
        bool Expected;
    };
    // Reading is by exact text: "1" is true, while "True", "S" and even "01" are false.
    for (const BoolCase C :
         {BoolCase{"1", true}, {"True", false}, {"S", false}, {"01", false}, {"", false}}) {
        I.SetValue(C.Text);
        EXPECT_EQ(I.AsBoolean(), C.Expected) << C.Text;
    }
    // Text that is no number reads as zero without raising. Dates are stricter: the impossible 31
    // February below raises EConvertError.
    I.SetValue("abc");
    EXPECT_EQ(I.AsInteger(), 0);
    EXPECT_EQ(I.AsFloat(), 0.0);
    I.SetValue("31/02/2020");
    EXPECT_THROW(I.AsDate(), EConvertError);
    // The typed setters store text in the local form: day before month for dates, "0" for false
    // and a comma as the decimal separator.
    I.SetAsDate(rtl::EncodeDate(2020, 2, 1));
    EXPECT_EQ(I.Value(), "01/02/2020");
    I.SetAsBoolean(false);
    EXPECT_EQ(I.Value(), "0");
    I.SetAsInteger(-42);
    EXPECT_EQ(I.AsInteger(), -42);
    I.SetAsFloat(2.5);
    EXPECT_EQ(I.Value(), "2,5");
}

TEST(Params, AsVariantReadsDatesAndHexadecimalBeforeNumbers) {
    TnpqParamItem I;
    I.SetValue("");
    EXPECT_TRUE(rtl::VarIsNull(I.AsVariant()));
    // One space counts as null here as well, which is what Limpar leaves behind.
    I.SetValue(" ");
    EXPECT_TRUE(rtl::VarIsNull(I.AsVariant()));
    struct Case {
        const char* Text;
        QVariant Expected;
    };
    // Points group thousands and the comma starts the decimals, so "1.234,56" is 1234.56. A
    // leading $ means hexadecimal: "$FF" is 15 * 16 + 15 = 255. "R$ -3" does not start with $, so
    // it is read as money, and "abc" stays text because it lacks the $.
    const Case Cases[] = {
        {"12,5", 12.5},         {"1.234,56", 1234.56},   {"$FF", qlonglong(255)},
        {"$1F", qlonglong(31)}, {"abc", QString("abc")}, {"R$ -3", -3.0},
    };
    for (const Case& C : Cases) {
        I.SetValue(C.Text);
        EXPECT_EQ(I.AsVariant(), C.Expected) << C.Text;
    }
    I.SetValue("01/02/2020");
    const QVariant Date = I.AsVariant();
    EXPECT_EQ(rtl::VarToStr(Date), "01/02/2020");
    // The text alone could hide swapped fields; comparing with 1 February 2020 proves that the day
    // comes first.
    EXPECT_EQ(rtl::VarToDateTime(Date), rtl::EncodeDate(2020, 2, 1));
    I.SetAsVariant(QVariant(3.25));
    EXPECT_EQ(I.Value(), "3,25");
}

TEST(Params, DataTypesGrowAndRoundTrip) {
    TnpqParamItem I;
    I.SetDataTypesAsString("tiDate;tiNumeric");
    EXPECT_EQ(I.DataTypesCount(), 2);
    EXPECT_EQ(I.DataTypesAsString(), "tiDate;tiNumeric");
    // Reading past the end answers tiUnknown without growing the list. Writing at index 5 does
    // grow it, to six entries, with tiUnknown filling places 2 to 4.
    EXPECT_EQ(I.DataTypes(5), tiUnknown);
    I.SetDataTypes(5, tiString);
    EXPECT_EQ(I.DataTypesCount(), 6);
    EXPECT_EQ(I.DataTypesAsString(), "tiDate;tiNumeric;tiUnknown;tiUnknown;tiUnknown;tiString");
    // A name that is not known keeps its place as tiUnknown, and the new text replaces the six
    // earlier entries instead of merging with them.
    I.SetDataTypesAsString("tiDate;naoExiste");
    EXPECT_EQ(I.DataTypesAsString(), "tiDate;tiUnknown");
}

// Writes to memory, so a test can compare the complete output and feed the same bytes to a reader.
QByteArray Text(TnpqPowerParam& Set) {
    TBytesStream Out;
    rtl::WriteComponentText(Out, &Set);
    return Out.Bytes();
}

TEST(Params, StreamsWriteLiveUserItemsWithTheirNonDefaultProperties) {
    TnpqPowerParam Set;
    Set.SetCaption("Vendas");
    Add(Set, "pUser");
    // Of the three items one is written: this one is left out for its type, and pGone because it
    // is soft-deleted.
    Add(Set, "pFiltro", npqptFilter);
    Add(Set, "pGone");
    Set.Params(2)->IsDeleted = true;
    TnpqParamItem* U = Set.Params(0);
    U->SetValue("It's");
    // A position of -1 is treated as nothing to write, while a newly read item starts at 0, so
    // this value does not survive a round trip.
    U->SetPosition(-1);
    U->SetCtrlType(ntcComboBox);
    U->SetDataTypesAsString("tiDate");
    U->SetTipoSeparar(npqtsDataMes);
    U->Expressoes()->SetExpressaoEnabled("1");

    const QByteArray Written = Text(Set);
    // The comparison is exact, so the order of properties, the indentation and the CRLF line ends
    // count as well. An apostrophe leaves the quotes as #39, and two Expressoes flags that the
    // test does not set are written too.
    EXPECT_EQ(Written.toStdString(),
              "object TnpqPowerParam\r\n"
              "  Caption = 'Vendas'\r\n"
              "  object TnpqParamItem\r\n"
              "    Alias = 'pUser'\r\n"
              "    Value = 'It'#39's'\r\n"
              "    ParType = npqptUser\r\n"
              "    CtrlType = ntcComboBox\r\n"
              "    DataTypesAsString = 'tiDate'\r\n"
              "    TipoSeparar = npqtsDataMes\r\n"
              "    Expressoes.ExpressaoEnabled = '1'\r\n"
              "    Expressoes.ForcarValor = False\r\n"
              "    Expressoes.PermiteAlterarValorCloud = False\r\n"
              "  end\r\n"
              "end\r\n");

    TBytesStream In(Written);
    std::unique_ptr<TnpqPowerParam> Back(static_cast<TnpqPowerParam*>(rtl::ReadComponentText(In)));
    // ASSERT stops the test here if nothing was read, since the checks below use the first item
    // through its pointer.
    ASSERT_EQ(Back->Count(), 1);
    const TnpqParamItem* R = Back->Params(0);
    EXPECT_EQ(R->Parent(), Back.get());
    EXPECT_EQ(R->Value(), "It's");
    EXPECT_EQ(R->Position(), 0);  // -1 was not written
    EXPECT_EQ(R->CtrlType(), ntcComboBox);
    EXPECT_EQ(R->TipoSeparar(), npqtsDataMes);
    EXPECT_EQ(R->Expressoes()->ExpressaoEnabled(), "1");
    EXPECT_EQ(Back->Caption(), "Vendas");
}

TEST(Params, AssignSortsTheSourceAndCopiesLiveItems) {
    TnpqPowerParam From, To;
    Add(From, "c");
    Add(From, "a");
    Add(From, "gone");
    From.Params(0)->SetPosition(3);
    From.Params(1)->SetPosition(1);
    From.Params(2)->IsDeleted = true;
    From.Params(1)->SetValue("va");
    // An item that exists only in the receiver shows that Assign replaces the list: "old" is gone
    // afterwards and Count is 2.
    To.SetValues("old", "1");
    To.Assign(&From);
    ASSERT_EQ(To.Count(), 2);
    EXPECT_EQ(To.Params(0)->Alias(), "a");
    EXPECT_EQ(To.Params(0)->Value(), "va");
    EXPECT_EQ(To.Params(1)->Alias(), "c");
    EXPECT_EQ(To.Params(1)->Position(), 3);
    // Assign changes its source: index 0 held c before the call. Indexes into the source taken
    // earlier must be looked up again.
    EXPECT_EQ(From.Params(0)->Alias(), "a");  // the source was sorted too
}

TEST(Params, ForEachBreakStopsAfterTheFlaggingItem) {
    TnpqPowerParam Set;
    Add(Set, "a");
    Add(Set, "b");
    Add(Set, "c");
    Set.Params(0)->IsDeleted = true;
    QStringList Seen;
    // Break is looked at after the callback returns, so b is still seen and c is not. The
    // soft-deleted a is visited as well.
    Set.ForEach([&](TnpqParamItem* I, bool& Break) {
        Seen.append(I->Alias());
        Break = I->Alias() == u"b";
    });
    EXPECT_EQ(Seen, QStringList({"a", "b"}));
}

TEST(Params, ActionsByUpperCasedName) {
    TnpqPowerParam Set;
    TAction First(nullptr), Second(nullptr);
    First.SetName("acaoImprimir");
    Second.SetName("ACAOIMPRIMIR");
    int FirstRuns = 0, SecondRuns = 0;
    First.OnExecute = [&](TObject*) { ++FirstRuns; };
    Second.OnExecute = [&](TObject*) { ++SecondRuns; };
    Set.AddAction(&First);
    EXPECT_EQ(Set.FindAction("AcaoImprimir"), &First);
    // Both names are equal in upper case, so the second action takes the place of the first. An
    // unknown name gives nullptr from FindAction and is ignored by ExecutarAction.
    Set.AddAction(&Second);
    EXPECT_EQ(Set.FindAction("acaoimprimir"), &Second);
    EXPECT_EQ(Set.FindAction("outra"), nullptr);
    Set.ExecutarAction("acaoImprimir");
    Set.ExecutarAction("outra");
    EXPECT_EQ(FirstRuns, 0);
    EXPECT_EQ(SecondRuns, 1);
}

TEST(Params, BindValueShowsEveryNewValue) {
    TnpqPowerParam Set;
    Set.SetValues("p", "a");
    Set.SetValues("q", "b");
    TLabel Label(nullptr);
    TLabel Other(nullptr);
    Set.BindValue("p", &Label, "Caption");
    Set.BindValue("nada", &Other, "Caption");  // missing alias: nothing
    // The first change is made on the item and the next through the set with the alias in another
    // case; the label has to follow both.
    Set.Param("p")->SetValue("Janeiro");
    EXPECT_EQ(Label.Caption(), "Janeiro");
    Set.SetValues("P", "Fevereiro");
    EXPECT_EQ(Label.Caption(), "Fevereiro");
    Set.SetValues("q", "x");
    EXPECT_EQ(Label.Caption(), "Fevereiro");

    {
        TLabel Short(nullptr);
        // Short is destroyed at the closing brace while q is still bound to it, so the next change
        // of q must not reach for it.
        Set.BindValue("q", &Short, "Caption");
    }
    Set.SetValues("q", "y");  // the freed label is left alone

    // A missing alias is ignored, but a target, source or property that cannot be resolved raises
    // at once, when binding, and not at the next change of value.
    EXPECT_THROW(Set.BindValue("q", &Other, "Caption", "dest.Caption + 1"), EBindingError);
    EXPECT_THROW(Set.BindValue("q", &Other, "Caption", "", "outro.Value"), EBindingError);
    EXPECT_THROW(Set.BindValue("q", &Other, "NaoExiste"), EBindingError);
}

}  // namespace
