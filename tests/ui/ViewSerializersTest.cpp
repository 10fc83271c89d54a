// The list and tree serializers: exact documents written, lenient reading, and texts that are not
// JSON or nest too deep refused before the view changes.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariantList>
#include <string>

#include "core/nTipos.h"
#include "platform/classes/Component.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/ListView.h"
#include "tests/support/TestUtil.h"
#include "ui/nListViewSerializer.h"
#include "ui/nTreeViewSerializer.h"
#include "ui/nTreeView_U.h"

namespace {
// Builds a report-style view with one column per caption; an empty caption list leaves it without
// columns, a case the writer also has to handle. The view is created with Owner and no test
// deletes it, so Owner must stay alive as long as the returned pointer is used.
TListView* List(TComponent* Owner, const QStringList& Columns) {
    auto* View = new TListView(Owner);
    View->SetViewStyle(vsReport);
    for (const QString& Caption : Columns) {
        View->Columns()->Add()->SetCaption(Caption);
    }
    return View;
}

// The caption is the first cell of a row and the sub-items follow it, so sub-item 0 belongs under
// the second column. AddItem(View, "x", {"1", "2"}) reads back through Rows as "x|1|2".
TListItem* AddItem(TListView* View, const QString& Caption, const QStringList& SubItems = {}) {
    TListItem* Item = View->Items()->Add();
    Item->SetCaption(Caption);
    Item->SubItems()->AddStrings(SubItems);
    return Item;
}

// "caption|sub1|sub2" per item, joined by "; ".
std::string Rows(const TListView* View) {
    // A sub-item that exists but is empty still adds its "|", so "y" and "y||" tell a bare row
    // from one with two blank cells. A view without items and a view with one blank, bare item
    // both give "", so tests where that matters compare Count as well.
    std::string S;
    for (Integer I = 0; I < View->Items()->Count(); ++I) {
        const TListItem* Item = View->Items()->Item(I);
        S += (I > 0 ? "; " : "") + Item->Caption().toStdString();
        for (Integer J = 0; J < Item->SubItems()->Count(); ++J) {
            S += "|" + Item->SubItems()->Strings(J).toStdString();
        }
    }
    return S;
}

// A null Parent makes a top-level node. The cast is unchecked and relies on a TnTreeView creating
// its nodes as TnTreeNode; the returned type is what lets callers chain AddLinkDM and the other
// link methods.
TnTreeNode* AddNode(TnTreeView* Tree, const QString& Text, Integer Image, TTreeNode* Parent = nullptr) {
    auto* Node = static_cast<TnTreeNode*>(Tree->Items()->AddChild(Parent, Text));
    Node->SetImageIndex(Image);
    return Node;
}

// "text[image]" per node with its children in braces, siblings joined by ", ".
std::string Shape(const TTreeNode* First) {
    // Walks the siblings from First and calls itself for the first child of each node, so nesting
    // in the tree becomes nesting of braces: P with image 89 over b with image 95 gives
    // "P[89]{b[95]}". A null First skips the loop and returns "", which is how an emptied tree
    // compares.
    std::string S;
    for (const TTreeNode* Node = First; Node != nullptr; Node = Node->getNextSibling()) {
        S += (Node != First ? ", " : "") + Node->Text().toStdString() + "[" +
             std::to_string(Node->ImageIndex()) + "]";
        if (Node->getFirstChild() != nullptr) {
            S += "{" + Shape(Node->getFirstChild()) + "}";
        }
    }
    return S;
}

// Nested(2) gives "[[]]": balanced brackets whose nesting equals Depth. The outermost value is an
// array, not an object, so the list reader finds no rows in it even when the depth is accepted.
QString Nested(int Depth) {
    return QString(Depth, QLatin1Char('[')) + QString(Depth, QLatin1Char(']'));
}

// Holds just the member, without the comma before it or the brace that closes the document; each
// expected text supplies both.
const QString DataTableSettings =
    R"("datatablesettings":{"paging":false,"ordering":false,"info":false,"searching":false})";
}  // namespace

// The column count sets the row width: the caption plus at most columns minus one sub-items, with
// "" for the ones an item lacks. "x" with four sub-items becomes ["x","1","2"] under three columns
// and ["x"] under one. Without columns the caption is still written, so a row never becomes an
// empty array.
TEST(ViewSerializersTest, ListViewToJsonCutsAndPadsRowsToTheColumns) {
    struct Case {
        const char* Name;
        QStringList Columns;
        QString Expected;
    };
    const Case Cases[] = {
        {"three columns",
         {"A", "B", "C"},
         R"({"Columns":["A","B","C"],"Items":[["x","1","2"],["y","",""],["Informação","ção \"q\"\\",""]],)" +
             DataTableSettings + "}"},
        {"no columns",
         {},
         R"({"Columns":[],"Items":[["x"],["y"],["Informação"]],)" + DataTableSettings + "}"},
        {"one column",
         {"Mensagem"},
         R"({"Columns":["Mensagem"],"Items":[["x"],["y"],["Informação"]],)" + DataTableSettings + "}"},
    };
    for (const Case& C : Cases) {
        TComponent Owner;
        TListView* View = List(&Owner, C.Columns);
        AddItem(View, "x", {"1", "2", "3", "4"});
        AddItem(View, "y");
        AddItem(View, "Informação", {"ção \"q\"\\"});
        EXPECT_EQ(TnListViewSerializer::ListViewToJson(View), C.Expected) << C.Name;
    }
    // The expected text below spells the settings out in full, so this comparison does not depend
    // on DataTableSettings being right.
    TComponent Owner;
    TListView* Exact = List(&Owner, {"A", "B", "C"});
    AddItem(Exact, "x", {"1", "2", "3", "4"});
    AddItem(Exact, "y");
    EXPECT_EQ(TnListViewSerializer::ListViewToJson(Exact),
              R"({"Columns":["A","B","C"],"Items":[["x","1","2"],["y","",""]],"datatablesettings":)"
              R"({"paging":false,"ordering":false,"info":false,"searching":false}})");
    // With columns but no items, "Items" stays in the document as an empty array instead of being
    // left out.
    EXPECT_EQ(TnListViewSerializer::ListViewToJson(List(&Owner, {"A"})),
              R"({"Columns":["A"],"Items":[],)" + DataTableSettings + "}");
}

TEST(ViewSerializersTest, ListViewToJsonKeepsNonAsciiAsRawUtf8) {
    TComponent Owner;
    TListView* View = List(&Owner, {"Coluna"});
    AddItem(View, QString::fromUtf8("Informação 中文 😀"));
    // The check runs on encoded bytes, because a QString comparison could not tell how the
    // characters will look once they are sent as UTF-8.
    const QByteArray Utf8 = TnListViewSerializer::ListViewToJson(View).toUtf8();
    EXPECT_TRUE(Utf8.contains("Informação 中文 😀")) << Utf8.toStdString();
    EXPECT_FALSE(Utf8.contains("\\u")) << Utf8.toStdString();
}

TEST(ViewSerializersTest, LoadListViewFromJsonReplacesItemsAndKeepsColumns) {
    TComponent Owner;
    TListView* Source = List(&Owner, {"A", "B", "C"});
    AddItem(Source, "x", {"1", "2", "3"});
    AddItem(Source, "Informação");
    // The loss happens on writing, not on reading: three columns cut "x" with its three sub-items
    // to ["x","1","2"], and pad the second row to ["Informação","",""]. That is why "3" is missing
    // below and the second row ends in "||".
    const QString Text = TnListViewSerializer::ListViewToJson(Source);

    // One column against rows of three cells: the reader keeps both sub-items, so unlike the
    // writer it does not cut rows to the columns of the view.
    TListView* Target = List(&Owner, {"Só uma"});
    AddItem(Target, "velho", {"v"});
    TnListViewSerializer::LoadListViewFromJson(Target, Text);
    EXPECT_EQ(Rows(Target), "x|1|2; Informação||");
    // Stops the test on a wrong count, because the next line reads column 0.
    ASSERT_EQ(Target->Columns()->Count(), 1) << "columns are never read";
    EXPECT_EQ(Target->Columns()->Items(0)->Caption(), "Só uma");
}

TEST(ViewSerializersTest, LoadListViewFromJsonReadsMembersLeniently) {
    struct Case {
        const char* Json;
        Integer Count;
        std::string Rows;
    };
    // In a row, the first element that can be read as text becomes the caption and the later ones
    // become sub-items. With [{"a":1},"c",["d"],"e"] the object is dropped without leaving a blank
    // cell, so "c" moves up to the caption. A null does keep its place, as an empty cell:
    // [1,2.5,true,null,"t"] gives "1|2,5|True||t", with a decimal comma and a capital T from the
    // text conversion.
    const Case Cases[] = {
        {R"({"items":[["a","b"]]})", 1, "a|b"},            // name in any case
        {R"({"ITEMS":[["a"]],"Items":[["b"]]})", 1, "a"},  // the first match in member order
        {R"({"Items":[[]]})", 1, ""},                      // a row without elements: empty caption
        {R"({"Items":[[],["z"]]})", 2, "; z"},
        {R"({"Items":[[1,2.5,true,null,"t"]]})", 1, "1|2,5|True||t"},  // scalars as text
        {R"({"Items":[[{"a":1},"c",["d"],"e"]]})", 1, "c|e"},          // objects and arrays skipped
        {R"({"Items":["solto",{"x":1},["b"]]})", 2, "solto; b"},       // a scalar row is its caption
        {R"({"Items":{"a":["x"]}})", 0, ""},                           // not an array: no rows
        {R"({"Items":"x"})", 0, ""},
        {R"({"Items":null})", 0, ""},
        {R"({"Columns":["A"]})", 0, ""},
        {R"([["a"]])", 0, ""},  // not an object
        {"", 0, ""},            // a blank text clears
        {"  \r\n ", 0, ""},
    };
    for (const Case& C : Cases) {
        TComponent Owner;
        TListView* View = List(&Owner, {"A", "B"});
        // This old item must be gone in every case, including those that yield no rows: a text the
        // reader accepts clears the view even if it finds nothing to add.
        AddItem(View, "velho");
        ASSERT_NO_THROW(TnListViewSerializer::LoadListViewFromJson(View, QString::fromUtf8(C.Json)))
            << C.Json;
        // Needed next to Rows, which gives "" both for no items and for the single blank row of
        // {"Items":[[]]}.
        EXPECT_EQ(View->Items()->Count(), C.Count) << C.Json;
        EXPECT_EQ(Rows(View), C.Rows) << C.Json;
    }
}

TEST(ViewSerializersTest, ReadersRefuseBadTextBeforeTheViewChanges) {
    struct Case {
        const char* Name;
        QString Json;
        QString Message;
    };
    // Positions count from 1. "Items: x" fails at its first character; {"Items":[["a" has 14
    // characters and ends too soon, so the error sits at 15, one past the end; in {"Items":[]} x
    // the stray x is character 14. 1e309 and 1e400 exceed the largest double, about 1.8e308. In
    // the last case the second brace is already a syntax error, yet the depth message is expected,
    // so the depth limit takes precedence over the syntax error.
    const Case Cases[] = {
        {"not JSON", "Items: x", "O texto não é um JSON válido (posição 1)."},
        {"cut short", R"({"Items":[["a")", "O texto não é um JSON válido (posição 15)."},
        {"trailing text", R"({"Items":[]} x)", "O texto não é um JSON válido (posição 14)."},
        {"too deep", Nested(4097), "O JSON excede o limite de 4096 níveis de aninhamento."},
        // numbers beyond a double, at the top and inside a row or a node
        {"huge number", "[1e400]", "O texto não é um JSON válido (número fora do intervalo)."},
        {"huge number in a row", R"({"Items":[["a", -1E+400]]})",
         "O texto não é um JSON válido (número fora do intervalo)."},
        {"huge number in a node", R"([{"text":"a","nodes":[{"text":1e309}]}])",
         "O texto não é um JSON válido (número fora do intervalo)."},
        {"too deep and unclosed", QString(100000, QLatin1Char('{')),
         "O JSON excede o limite de 4096 níveis de aninhamento."},
    };
    for (const Case& C : Cases) {
        TComponent Owner;
        TListView* View = List(&Owner, {"A"});
        // The item here and the node below are the witnesses: if a reader cleared its view before
        // it had checked the whole text, they would be gone after the exception.
        AddItem(View, "fica");
        auto* Tree = new TnTreeView(&Owner);
        AddNode(Tree, "fica", 9);
        // Both readers get each text, including those shaped for the other one. The list reader
        // must refuse the huge number in a node although it would take no rows from that document,
        // so the check covers the whole text and not just the members a reader uses.
        for (int Reader = 0; Reader < 2; ++Reader) {
            // A try block instead of EXPECT_THROW, because the message is compared too. An
            // exception of another class is not caught here and fails the test.
            try {
                if (Reader == 0) {
                    TnListViewSerializer::LoadListViewFromJson(View, C.Json);
                } else {
                    TnTreeViewSerializer::LoadTreeViewFromJson(Tree, C.Json);
                }
                ADD_FAILURE() << C.Name << ": no error (reader " << Reader << ")";
            } catch (const EnJsonError& E) {
                EXPECT_EQ(E.Message(), C.Message) << C.Name;
            }
        }
        EXPECT_EQ(Rows(View), "fica") << C.Name;
        EXPECT_EQ(Shape(Tree->Items()->GetFirstNode()), "fica[9]") << C.Name;
    }
}

TEST(ViewSerializersTest, NestingUpToTheLimitIsRead) {
    TComponent Owner;
    TListView* View = List(&Owner, {"A"});
    AddItem(View, "velho");
    // Exactly 4096 levels, the last accepted depth; ReadersRefuseBadTextBeforeTheViewChanges
    // covers 4097. The text is accepted but is not an object, so the old item is cleared and
    // nothing replaces it.
    EXPECT_NO_THROW(TnListViewSerializer::LoadListViewFromJson(View, Nested(4096)));
    EXPECT_EQ(View->Items()->Count(), 0);
    // Brackets inside strings do not count.
    const QString InText = R"({"Items":[[")" + QString(5000, QLatin1Char('[')) + R"(\"{"]]})";
    ASSERT_NO_THROW(TnListViewSerializer::LoadListViewFromJson(View, InText));
    ASSERT_EQ(View->Items()->Count(), 1);
    // 5000 brackets, one quote from the escape \" and one brace make 5002. The escaped quote must
    // not end the string, or the brace after it would be taken for structure.
    EXPECT_EQ(View->Items()->Item(0)->Caption().size(), 5002);
}

TEST(ViewSerializersTest, TreeViewToJsonWritesNodesIconsAndLinks) {
    TComponent Owner;
    auto* Tree = new TnTreeView(&Owner);
    TnTreeNode* P = AddNode(Tree, "P", 89);
    // Adding a link changes two things in the document: the node gains a "TreeLink" member, and "
    // clique aqui." is appended to its text. P has no link and gets neither. This kind of link
    // also writes a "Sugerir" filter, empty here, which the other two kinds leave out.
    AddNode(Tree, "Cliente sem endereço", 9, P)->AddLinkDM("TnDMCliente")->Filtrar("CODIGO", 12);
    // The address handed to AddLinkExterno does not reach the document; the link is written with
    // an empty ClassLink. Key fields without values give an empty KeyValues array.
    AddNode(Tree, "Informação", 350, P)->AddLinkExterno("https://exemplo.com.br")->Filtrar()->KeyFields("X");
    // Two field names separated by a semicolon pair with an array of two values. Image -1 has no
    // icon of its own, so the node gets the cloud icon.
    AddNode(Tree, "Q", -1)->AddLinkDP("TnDPFolha")->Filtrar("MES;ANO", rtl::VarArrayOf({5, 2024}));
    EXPECT_EQ(
        TnTreeViewSerializer::TreeViewToJson(Tree),
        R"([{"text":"P","icon":"glyphicon glyphicon-warning-sign","state":{"opened":true},"nodes":[)"
        R"({"text":"Cliente sem endereço clique aqui.","icon":"glyphicon glyphicon-remove","state":{"opened":true},)"
        R"("TreeLink":{"ClassLink":"TnDMCliente","Type":"TnTreeLinkDM","Filtrar":{"KeyFields":"CODIGO","KeyValues":[12]},)"
        R"("Sugerir":{"KeyFields":"","KeyValues":[]}}},)"
        R"({"text":"Informação clique aqui.","icon":"glyphicon glyphicon-ok-zuvi","state":{"opened":true},)"
        R"("TreeLink":{"ClassLink":"","Type":"TnTreeLinkExterno","Filtrar":{"KeyFields":"X","KeyValues":[]}}}]},)"
        R"({"text":"Q clique aqui.","icon":"glyphicon glyphicon-cloud","state":{"opened":true},)"
        R"("TreeLink":{"ClassLink":"TnDPFolha","Type":"TnTreeLinkDP","Filtrar":{"KeyFields":"MES;ANO","KeyValues":[5,2024]}}}])");
    EXPECT_EQ(TnTreeViewSerializer::TreeViewToJson(new TnTreeView(&Owner)), "[]");
}

TEST(ViewSerializersTest, KeyValuesAreAlwaysWrittenAsAnArray) {
    struct Case {
        const char* Name;
        QVariant Values;
        std::string Expected;
    };
    // A single value is wrapped in an array, and Null or Unassigned as the whole value gives an
    // empty one, while a Null inside an array is written as null. 9007199254740993 is 2^53 + 1,
    // which a double cannot hold, so its exact digits show that integers do not pass through
    // floating point. A date at midnight is written without a time, and milliseconds appear only
    // when present, padded to three digits: 40 becomes .040.
    const Case Cases[] = {
        {"Null", rtl::Null(), "[]"},
        {"Unassigned", rtl::Unassigned(), "[]"},
        {"one integer", 12, "[12]"},
        {"one text", QStringLiteral("ação"), R"(["ação"])"},
        {"one Boolean", true, "[true]"},
        {"Int64", QVariant(qlonglong(9007199254740993LL)), "[9007199254740993]"},
        {"double", 2.5, "[2.5]"},
        {"Currency", rtl::VarFromCurrency(Currency(12.34)), "[12.34]"},
        {"whole date", rtl::VarFromDateTime(rtl::EncodeDate(2024, 5, 1)), R"(["2024-05-01"])"},
        {"date and time", rtl::VarFromDateTime(rtl::EncodeDate(2024, 5, 1) + rtl::EncodeTime(10, 20, 30, 0)),
         R"(["2024-05-01T10:20:30"])"},
        {"QDateTime with ms", QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30, 40)),
         R"(["2024-05-01T10:20:30.040"])"},
        {"QDate", QDate(1999, 12, 31), R"(["1999-12-31"])"},
        {"array", rtl::VarArrayOf({1, "a", rtl::Null(), 1.5, false}), R"([1,"a",null,1.5,false])"},
        {"empty array", rtl::VarArrayOf({}), "[]"},
        {"array in array", rtl::VarArrayOf({1, rtl::VarArrayOf({2, 3})}), "[1,[2,3]]"},
        {"array with a date", rtl::VarArrayOf({7, rtl::VarFromDateTime(rtl::EncodeDate(2024, 5, 1))}),
         R"([7,"2024-05-01"])"},
    };
    for (const Case& C : Cases) {
        TComponent Owner;
        auto* Tree = new TnTreeView(&Owner);
        AddNode(Tree, "n", 6)->AddLinkDP("X")->Filtrar("K", C.Values);
        const std::string Json = TnTreeViewSerializer::TreeViewToJson(Tree).toStdString();
        // KeyValues is the last member of its filter object, so the closing brace pins the end of
        // the array; the rest of the document is left to TreeViewToJsonWritesNodesIconsAndLinks.
        const std::string Expected = R"("KeyValues":)" + C.Expected + "}";
        EXPECT_NE(Json.find(Expected), std::string::npos) << C.Name << ": " << Json;
    }
}

TEST(ViewSerializersTest, TreeViewToJsonRefusesNodesOfAnotherClass) {
    TComponent Owner;
    auto* Tree = new TTreeView(&Owner);
    // A plain TTreeView creates plain nodes, which have no link to write. The writer raises on the
    // first such node instead of skipping it.
    Tree->Items()->Add(nullptr, "plain");
    EXPECT_THROW(TnTreeViewSerializer::TreeViewToJson(Tree), EInvalidCast);
}

TEST(ViewSerializersTest, LoadTreeViewFromJsonRebuildsTextsAndImagesWithoutLinks) {
    TComponent Owner;
    auto* Source = new TnTreeView(&Owner);
    TnTreeNode* P = AddNode(Source, "P", 89);
    AddNode(Source, "Informação", 350, P)->AddLinkDM("TnDMCliente")->Filtrar("CODIGO", 12);
    TnTreeNode* B = AddNode(Source, "b", 95, P);
    AddNode(Source, "c", 352, B);
    // Image 7 is not in the icon table, so it is written as the cloud icon. That icon is not
    // mapped back either, and the reader falls back to 39.
    AddNode(Source, "Q", 7);
    const QString Text = TnTreeViewSerializer::TreeViewToJson(Source);

    auto* Target = new TnTreeView(&Owner);
    // The selected index of 4 belongs to a node that the load removes; the loop below expects -1
    // on each rebuilt node.
    AddNode(Target, "velho", 9)->SetSelectedIndex(4);
    TnTreeViewSerializer::LoadTreeViewFromJson(Target, Text);
    EXPECT_EQ(Shape(Target->Items()->GetFirstNode()),
              "P[89]{Informação clique aqui.[350], b[95]{c[352]}}, Q[39]")
        << "an image without an icon of its own comes back as 39";
    for (TTreeNode* Node = Target->Items()->GetFirstNode(); Node != nullptr; Node = Node->GetNext()) {
        // The nodes are made by the reader here, not by AddNode, so their class is checked before
        // it is used.
        auto* N = dynamic_cast<TnTreeNode*>(Node);
        ASSERT_NE(N, nullptr);
        EXPECT_EQ(N->TreeLink(), nullptr) << N->Text().toStdString();
        EXPECT_EQ(N->SelectedIndex(), -1) << "selected image left alone";
        EXPECT_FALSE(N->Expanded()) << "state is not read";
    }
}

TEST(ViewSerializersTest, LoadTreeViewFromJsonAppendsUnderAParentWhenAsked) {
    TComponent Owner;
    auto* Tree = new TnTreeView(&Owner);
    TnTreeNode* A = AddNode(Tree, "A", 9);
    AddNode(Tree, "a1", 9, A);
    const QString Text = R"([{"text":"n","icon":"glyphicon glyphicon-info-sign"},{"text":"m"}])";

    // With false nothing is cleared, and the new nodes go after the existing children of A, so a1
    // stays first.
    TnTreeViewSerializer::LoadTreeViewFromJson(Tree, Text, false, A);
    EXPECT_EQ(Shape(Tree->Items()->GetFirstNode()), "A[9]{a1[9], n[95], m[-1]}")
        << "no icon: image left alone";
    // Without a parent the same nodes are appended at the top level, after A.
    TnTreeViewSerializer::LoadTreeViewFromJson(Tree, Text, false);
    EXPECT_EQ(Shape(Tree->Items()->GetFirstNode()), "A[9]{a1[9], n[95], m[-1]}, n[95], m[-1]");
    // Passing true removes the whole tree first, including what the two earlier calls added. The
    // two-argument call below clears as well, so that is the default.
    TnTreeViewSerializer::LoadTreeViewFromJson(Tree, Text, true, nullptr);
    EXPECT_EQ(Shape(Tree->Items()->GetFirstNode()), "n[95], m[-1]");
    TnTreeViewSerializer::LoadTreeViewFromJson(Tree, "");
    EXPECT_EQ(Tree->Items()->Count(), 0) << "a blank text still clears";
}

TEST(ViewSerializersTest, LoadTreeViewFromJsonReadsMembersLeniently) {
    struct Case {
        const char* Json;
        std::string Shape;
    };
    // An icon that is null or an array leaves the image at -1, but any scalar is turned into text
    // and looked up: 5 and the capitalised "Glyphicon glyphicon-trash" match nothing and give the
    // fallback 39. Member names ignore case although icon names do not. An array inside the
    // top-level array is skipped whole, so its "a" never appears.
    const Case Cases[] = {
        {R"([{"TEXT":"a","Icon":"glyphicon glyphicon-trash","NODES":[{"text":"b"}]}])", "a[6]{b[-1]}"},
        {R"([{"icon":"glyphicon glyphicon-remove"}])", "[9]"},  // no text: empty
        {R"([{"text":null,"icon":null,"nodes":null}])", "[-1]"},
        {R"([{"text":12,"icon":"Glyphicon glyphicon-trash"}])", "12[39]"},  // icons compare exactly
        {R"([{"text":{"a":1},"icon":[1],"nodes":"x"}])", "[-1]"},           // wrong types skipped
        {R"([{"text":"a","icon":5}])", "a[39]"},
        {R"([{"text":"a","nodes":{"text":"b"}}])", "a[-1]{b[-1]}"},  // an object as one child
        {R"({"text":"só"})", "só[-1]"},                              // an object as one node
        {R"([1,"x",null,[{"text":"a"}],{"text":"b"}])", "b[-1]"},    // non-objects skipped
        {R"("texto")", ""},
        {"null", ""},
        {R"([{"text":"a","TreeLink":{"ClassLink":"TnDMCliente","Type":"TnTreeLinkDM"},"state":{"opened":false}}])",
         "a[-1]"},
    };
    for (const Case& C : Cases) {
        TComponent Owner;
        auto* Tree = new TnTreeView(&Owner);
        AddNode(Tree, "velho", 9);
        ASSERT_NO_THROW(TnTreeViewSerializer::LoadTreeViewFromJson(Tree, QString::fromUtf8(C.Json)))
            << C.Json;
        EXPECT_EQ(Shape(Tree->Items()->GetFirstNode()), C.Shape) << C.Json;
        for (TTreeNode* Node = Tree->Items()->GetFirstNode(); Node != nullptr; Node = Node->GetNext()) {
            EXPECT_EQ(static_cast<TnTreeNode*>(Node)->TreeLink(), nullptr) << C.Json;
        }
    }
}

TEST(ViewSerializersTest, IconTableMapsBothWays) {
    struct Case {
        Integer Image;
        QString Icon;
        TnTipoMensagem Kind;
    };
    const Case Cases[] = {
        {6, "glyphicon glyphicon-trash", ntMsgExclusao},
        {9, "glyphicon glyphicon-remove", ntMsgErro},
        {39, "glyphicon glyphicon-ok", ntMsgConfirmacao},
        {89, "glyphicon glyphicon-warning-sign", ntMsgAviso},
        {90, "glyphicon glyphicon-ban-circle", ntMsgIncosistencia},
        {95, "glyphicon glyphicon-info-sign", ntMsgInformacao},
        {96, "glyphicon glyphicon-text-size", ntMsgSQL},
        {350, "glyphicon glyphicon-ok-zuvi", ntMsgRobo},
        {352, "glyphicon glyphicon-remove-zuvi", ntMsgRoboAlerta},
    };
    // For these nine images the two lookups are exact inverses. A new icon has to be added to both
    // directions, and to the message kind, to pass here.
    for (const Case& C : Cases) {
        EXPECT_EQ(TnTreeViewSerializer::GetIconName(C.Image), C.Icon) << C.Image;
        EXPECT_EQ(TnTreeViewSerializer::GetImageIndex(C.Icon), C.Image) << C.Image;
        EXPECT_EQ(TnTreeViewSerializer::GetTipoMensagem(C.Image), C.Kind) << C.Image;
    }
    // Images outside the table share one icon and one kind, so several images map to the same name
    // and the mapping cannot be reversed for them.
    for (const Integer Other : {-1, 0, 7, 351, 1000}) {
        EXPECT_EQ(TnTreeViewSerializer::GetIconName(Other), "glyphicon glyphicon-cloud") << Other;
        EXPECT_EQ(TnTreeViewSerializer::GetTipoMensagem(Other), ntMsgConfirmacao) << Other;
    }
    // The fallback applies without any trimming or case folding: one leading space or upper-case
    // letters are enough to miss the trash icon.
    for (const QString& Other :
         {QStringLiteral("glyphicon glyphicon-cloud"), QStringLiteral(""),
          QStringLiteral("GLYPHICON GLYPHICON-TRASH"), QStringLiteral(" glyphicon glyphicon-trash")}) {
        EXPECT_EQ(TnTreeViewSerializer::GetImageIndex(Other), 39) << Other.toStdString();
    }
}
