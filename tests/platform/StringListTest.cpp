#include <gtest/gtest.h>

#include "tests/support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <ostream>

#include "platform/classes/StringList.h"
#include "platform/rtl/StrUtils.h"


namespace {

using testutil::ReadAll;
using testutil::TempPath;
using testutil::WriteAll;

QStringList Items(const TStrings& L) { return L.ToStringList(); }

std::string Show(const QStringList& L) { return ("[" + L.join("|") + "]").toStdString(); }

// Counts its live instances, to see which objects a list deletes.
class TTracked : public TObject {
public:
    explicit TTracked(int& Live) : FLive(Live) { ++FLive; }
    ~TTracked() override { --FLive; }

private:
    int& FLive;
};

// Counts the comparisons a search makes.
class TCountingList : public TStringList {
public:
    mutable int Comparisons = 0;

protected:
    Integer CompareStrings(const QString& S1, const QString& S2) const override {
        ++Comparisons;
        return TStringList::CompareStrings(S1, S2);
    }
};

void ExpectListError(const std::function<void()>& Action, const QString& Message, const char* What) {
    try {
        Action();
        ADD_FAILURE() << "no exception: " << What;
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), Message) << What;
    }
}

}  // namespace

TEST(StringList_Basics, AddInsertDeletePut) {
    TStringList l;
    EXPECT_EQ(l.Add("b"), 0);
    EXPECT_EQ(l.Add("d"), 1);
    l.Insert(0, "a");
    l.Insert(2, "c");
    l.Insert(4, "e");  // at Count appends
    EXPECT_EQ(Items(l), QStringList({"a", "b", "c", "d", "e"}));
    EXPECT_EQ(l.Count(), 5);
    EXPECT_EQ(l[2], "c");
    EXPECT_EQ(l.Strings(4), "e");
    l.Put(1, "B");
    l.Delete(0);
    l.Delete(3);
    EXPECT_EQ(Items(l), QStringList({"B", "c", "d"}));
    l.Exchange(0, 2);
    EXPECT_EQ(Items(l), QStringList({"d", "c", "B"}));
    l.Move(0, 2);
    EXPECT_EQ(Items(l), QStringList({"c", "B", "d"}));
    l.Move(2, 0);
    EXPECT_EQ(Items(l), QStringList({"d", "c", "B"}));
    EXPECT_EQ(l.IndexOf("b"), 2);  // case-insensitive by default
    EXPECT_EQ(l.IndexOf("x"), -1);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Text(), "");
}

TEST(StringList_Basics, BadIndexRaisesWithTheIndex) {
    TStringList l;
    l.SetCommaText("a,b,c");
    struct Case { const char* what; std::function<void()> action; int index; };
    const Case cases[] = {
        {"Get(-1)", [&] { (void)l[-1]; }, -1},
        {"Get(Count)", [&] { (void)l.Strings(3); }, 3},
        {"Put", [&] { l.Put(3, "x"); }, 3},
        {"Delete", [&] { l.Delete(-1); }, -1},
        {"Insert past Count", [&] { l.Insert(4, "x"); }, 4},
        {"Insert negative", [&] { l.Insert(-1, "x"); }, -1},
        {"Objects", [&] { (void)l.Objects(7); }, 7},
        {"PutObject", [&] { l.PutObject(3, nullptr); }, 3},
        {"Exchange", [&] { l.Exchange(0, 3); }, 3},
        {"Move", [&] { l.Move(5, 0); }, 5},
        {"Names", [&] { (void)l.Names(3); }, 3},
    };
    for (const auto& c : cases)
        ExpectListError(c.action, QString("Índice da lista fora dos limites (%1)").arg(c.index), c.what);
    EXPECT_EQ(Items(l), QStringList({"a", "b", "c"}));  // nothing changed
}

TEST(StringList_Sorted, AddsInPlaceAndFollowsDuplicates) {
    struct Case { TDuplicates dup; QStringList expected; int indexOfSecondB; };
    const Case cases[] = {
        {dupIgnore, {"a", "B", "c"}, 1},        // the index of the string already there
        {dupAccept, {"a", "b", "B", "c"}, 1},   // goes before its equal
    };
    for (const auto& c : cases) {
        TStringList l;
        l.SetSorted(true);
        l.SetDuplicates(c.dup);
        l.Add("c");
        l.Add("B");
        l.Add("a");
        EXPECT_EQ(l.Add("b"), c.indexOfSecondB) << c.dup;
        EXPECT_EQ(Items(l), c.expected) << c.dup;
    }
    TStringList l;
    l.SetSorted(true);
    l.SetDuplicates(dupError);
    l.Add("x");
    ExpectListError([&] { l.Add("X"); }, "Lista de strings não permite duplicados", "dupError");
    ExpectListError([&] { l.Insert(0, "a"); }, "Operação não permitida em lista ordenada", "Insert");
    ExpectListError([&] { l.Put(0, "a"); }, "Operação não permitida em lista ordenada", "Put");
    EXPECT_EQ(Items(l), QStringList({"x"}));

    // Duplicates count only while sorted.
    TStringList u;
    u.SetDuplicates(dupError);
    u.Add("x");
    u.Add("x");
    EXPECT_EQ(u.Count(), 2);
}

TEST(StringList_Sorted, FindAndCaseSensitivity) {
    TStringList l;
    l.SetCommaText("pera,Uva,banana,abacaxi,Caju,ação");
    l.SetSorted(true);
    EXPECT_EQ(Items(l), QStringList({"abacaxi", "ação", "banana", "Caju", "pera", "Uva"}));
    struct Case { QString s; bool found; Integer index; };
    const Case cases[] = {
        {"caju", true, 3}, {"UVA", true, 5}, {"AÇÃO", true, 1}, {"a", false, 0},
        {"c", false, 3},   {"zzz", false, 6}, {"", false, 0},
    };
    for (const auto& c : cases) {
        Integer index = -7;
        EXPECT_EQ(l.Find(c.s, index), c.found) << c.s.toStdString();
        EXPECT_EQ(index, c.index) << c.s.toStdString();
        EXPECT_EQ(l.IndexOf(c.s), c.found ? c.index : -1) << c.s.toStdString();
    }
    l.SetCaseSensitive(true);  // re-sorts: lower case before upper for the same letters
    EXPECT_EQ(l.IndexOf("caju"), -1);
    EXPECT_EQ(l.IndexOf("Caju"), 3);

    TStringList c;
    c.SetCaseSensitive(true);
    c.SetDuplicates(dupAccept);
    c.SetCommaText("B,b,A,a");
    EXPECT_EQ(c.IndexOf("a"), 3);
    c.SetSorted(true);
    EXPECT_EQ(Items(c), QStringList({"a", "A", "b", "B"}));
}

TEST(StringList_Sorted, IndexOfIsLogarithmic) {
    TCountingList l;
    QStringList source;
    for (int i = 0; i < 100000; ++i)
        source.append(QString("item%1").arg(i, 6, 10, QChar(u'0')));
    l.AddStrings(source);
    l.SetSorted(true);
    for (const QString& s : {QString("item000000"), QString("item054321"), QString("item099999"), QString("nope")}) {
        l.Comparisons = 0;
        const Integer index = l.IndexOf(s);
        EXPECT_LE(l.Comparisons, 20) << s.toStdString();  // 2^17 > 100000
        EXPECT_EQ(index, s == "nope" ? -1 : s.mid(4).toInt()) << s.toStdString();
    }
    l.SetSorted(false);
    l.Comparisons = 0;
    EXPECT_EQ(l.IndexOf("item099999"), 99999);
    EXPECT_EQ(l.Comparisons, 100000);  // unsorted: linear
}

TEST(StringList_Sorted, SortAndCustomSort) {
    TStringList l;
    l.SetCommaText("10,9,100,1");
    l.Sort();
    EXPECT_EQ(Items(l), QStringList({"1", "10", "100", "9"}));
    l.CustomSort([](TStringList& List, Integer A, Integer B) {
        return List[A].toInt() - List[B].toInt();
    });
    EXPECT_EQ(Items(l), QStringList({"1", "9", "10", "100"}));

    TStringList s;
    s.SetSorted(true);
    s.SetCommaText("b,a,c");
    s.CustomSort([](TStringList&, Integer A, Integer B) { return B - A; });  // sorted lists stay
    EXPECT_EQ(Items(s), QStringList({"a", "b", "c"}));

    // A comparer that throws leaves the list as it was.
    TStringList t;
    t.SetCommaText("c,b,a");
    EXPECT_THROW(t.CustomSort([](TStringList&, Integer, Integer) -> Integer { throw EAbort("x"); }), EAbort);
    EXPECT_EQ(Items(t), QStringList({"c", "b", "a"}));
}

TEST(StringList_NameValue, NamesValuesAndRemoval) {
    TStringList l;
    l.SetText("Host=srv\r\nPorta=3050\r\nsem separador\r\n=vazio\r\nUrl=a=b\r\n");
    struct Case { Integer index; QString name, value; };
    const Case cases[] = {
        {0, "Host", "srv"}, {1, "Porta", "3050"}, {2, "", ""}, {3, "", "vazio"}, {4, "Url", "a=b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(l.Names(c.index), c.name) << c.index;
        EXPECT_EQ(l.ValueFromIndex(c.index), c.value) << c.index;
    }
    EXPECT_EQ(l.Values("host"), "srv");  // names ignore case
    EXPECT_EQ(l.Values("Url"), "a=b");
    EXPECT_EQ(l.Values("sem separador"), "");
    EXPECT_EQ(l.Values("x"), "");
    EXPECT_EQ(l.IndexOfName("PORTA"), 1);
    EXPECT_EQ(l.IndexOfName("sem separador"), -1);

    l.SetValue("porta", "3051");  // replaces in place, with the name as given
    EXPECT_EQ(l[1], "porta=3051");
    l.SetValue("Novo", "1");
    EXPECT_EQ(l[5], "Novo=1");
    l.SetValue("Host", "");  // an empty value removes the pair
    EXPECT_EQ(l.IndexOfName("Host"), -1);
    EXPECT_EQ(l.Count(), 5);
    l.SetValue("ausente", "");
    EXPECT_EQ(l.Count(), 5);
    l.SetValueFromIndex(0, "9");
    EXPECT_EQ(l[0], "porta=9");
    l.SetValueFromIndex(-1, "z");
    EXPECT_EQ(l[5], "=z");
    l.SetValueFromIndex(5, "");
    EXPECT_EQ(l.Count(), 5);

    TStringList c;
    c.SetNameValueSeparator(u':');
    c.Add("a:1");
    c.Add("b=2");
    EXPECT_EQ(c.Values("a"), "1");
    EXPECT_EQ(c.Values("b"), "");
    EXPECT_EQ(c.Names(1), "");
}

TEST(StringList_CommaText, WritesQuotesWhereNeeded) {
    struct Case { QStringList items; QString comma; };
    const Case cases[] = {
        {{"a", "b", "c"}, "a,b,c"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"x,y", "z"}, "\"x,y\",z"},
        {{"diz \"oi\""}, "\"diz \"\"oi\"\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{""}, "\"\""},                 // one empty item is two quotes
        {{"", ""}, ","},
        {{}, ""},
        {{"tab\there"}, "\"tab\there\""},
        {{"a'b"}, "a'b"},
        {{"ação"}, "ação"},
    };
    for (const auto& c : cases) {
        TStringList l;
        l.AddStrings(c.items);
        EXPECT_EQ(l.CommaText(), c.comma) << Show(c.items);
        TStringList back;
        back.SetCommaText(c.comma);
        EXPECT_EQ(Items(back), c.items) << c.comma.toStdString();
    }
}

TEST(StringList_CommaText, ReadsBlanksQuotesAndDelimiters) {
    struct Case { QString text; QStringList items; };
    const Case cases[] = {
        {"a b c", {"a", "b", "c"}},            // blanks separate too
        {"  a ,  b  ", {"a", "b"}},            // and are skipped around delimiters
        {"a,", {"a", ""}},                     // a trailing delimiter adds an empty item
        {",", {"", ""}},
        {",,a", {"", "", "a"}},
        {"", {}},
        {"   ", {}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"a \"\"q\"\" b\"", {"a \"q\" b"}},
        {"\"ab\"cd", {"ab", "cd"}},            // text after a closing quote is a new item
        {"x\"y\"", {"x\"y\""}},                // a quote inside an item is plain text
        {"\"open", {"open"}},                  // an unclosed quote runs to the end
        {"a\r\nb", {"a", "b"}},
        {QString("a") + QChar(0) + "b", {"a", "b"}},
    };
    for (const auto& c : cases) {
        TStringList l;
        l.SetCommaText(c.text);
        EXPECT_EQ(Items(l), c.items) << c.text.toStdString() << " -> " << Show(Items(l));
    }
    // CommaText ignores the list's own delimiter settings.
    TStringList l;
    l.SetDelimiter(u';');
    l.SetQuoteChar(u'\'');
    l.SetStrictDelimiter(true);
    l.SetCommaText("a b;c,'d e'");
    EXPECT_EQ(Items(l), QStringList({"a", "b;c", "'d", "e'"}));
    EXPECT_EQ(l.CommaText(), "a,b;c,'d,e'");
}

TEST(StringList_DelimitedText, OwnDelimiterQuoteAndStrictness) {
    struct Case { QChar delim, quote; bool strict; QString text; QStringList items; QString written; };
    const Case cases[] = {
        {u';', u'"', false, "a b;c", {"a", "b", "c"}, "a;b;c"},
        {u';', u'"', true, "a b;c", {"a b", "c"}, "a b;c"},
        {u';', u'"', true, " a ; b ", {" a ", " b "}, " a ; b "},
        {u';', u'"', true, "a;;", {"a", "", ""}, "a;;"},
        {u'|', u'\'', true, "'x|y'|z", {"x|y", "z"}, "'x|y'|z"},
        {u'|', u'\'', false, "'it''s' ok", {"it's", "ok"}, "'it''s'|ok"},
        {u'\t', u'"', true, "a b\tc", {"a b", "c"}, "a b\tc"},
        {u' ', u'"', false, "a  b", {"a", "b"}, "a b"},
    };
    for (const auto& c : cases) {
        TStringList l;
        l.SetDelimiter(c.delim);
        l.SetQuoteChar(c.quote);
        l.SetStrictDelimiter(c.strict);
        l.SetDelimitedText(c.text);
        EXPECT_EQ(Items(l), c.items) << c.text.toStdString() << " -> " << Show(Items(l));
        EXPECT_EQ(l.DelimitedText(), c.written) << c.text.toStdString();
    }
}

TEST(StringList_Text, LineBreaksEitherWay) {
    struct Case { QString text; QStringList items; };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},            // a trailing break adds no empty line
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},            // LF CR is two breaks
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"", {}},
        {"a\r\n\r\n", {"a", ""}},
        {QString("a") + QChar(0) + "b\nc", {QString("a") + QChar(0) + "b", "c"}},  // NUL is data
    };
    for (const auto& c : cases) {
        TStringList l;
        l.SetText(c.text);
        EXPECT_EQ(Items(l), c.items) << c.text.toStdString() << " -> " << Show(Items(l));
    }
    TStringList l;
    l.AddStrings(QStringList({"um", "", "três"}));
    EXPECT_EQ(l.Text(), "um\r\n\r\ntrês\r\n");
}

TEST(StringList_Objects, OwnedObjectsAreDeletedOnce) {
    int live = 0;
    {
        TStringList l(true);
        auto* a = new TTracked(live);
        auto* b = new TTracked(live);
        l.AddObject("a", a);
        l.AddObject("b", b);
        l.AddObject("c", new TTracked(live));
        l.AddObject("d", new TTracked(live));
        EXPECT_EQ(l.Objects(1), b);
        EXPECT_EQ(l.IndexOfObject(b), 1);
        l.Put(0, "A");  // keeps the object
        EXPECT_EQ(l.Objects(0), a);
        l.Move(0, 3);  // moving does not delete
        EXPECT_EQ(live, 4);
        EXPECT_EQ(l.Objects(3), a);
        l.Exchange(0, 3);
        EXPECT_EQ(l.Objects(0), a);
        EXPECT_EQ(l[0], "A");
        l.Delete(0);
        EXPECT_EQ(live, 3);
        l.Clear();
        EXPECT_EQ(live, 0);
        l.AddObject("e", new TTracked(live));
        l.AddObject("f", nullptr);
    }
    EXPECT_EQ(live, 0);  // the destructor deletes the rest

    int kept = 0;
    TTracked t(kept);
    {
        TStringList l;  // not owning
        l.AddObject("t", &t);
        l.Delete(0);
        l.AddObject("t", &t);
    }
    EXPECT_EQ(kept, 1);
}

TEST(StringList_Events, UpdatesBatchTheNotifications) {
    TStringList l;
    int changing = 0, changed = 0;
    TObject* sender = nullptr;
    l.SetOnChanging([&](TObject*) { ++changing; });
    l.SetOnChange([&](TObject* s) {
        ++changed;
        sender = s;
    });
    l.Add("a");
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(sender, &l);

    struct Case { const char* what; std::function<void()> action; int changing, changed; };
    const Case cases[] = {
        {"Text", [&] { l.SetText("x\r\ny\r\nz"); }, 1, 1},
        {"CommaText", [&] { l.SetCommaText("1,2,3"); }, 1, 1},
        {"nested update", [&] {
             l.BeginUpdate();
             l.BeginUpdate();
             l.Add("p");
             l.EndUpdate();
             l.Add("q");
             l.EndUpdate();
         }, 1, 1},
        {"empty update still notifies", [&] { l.BeginUpdate(); l.EndUpdate(); }, 1, 1},
        {"Put", [&] { l.Put(0, "z"); }, 1, 1},
        {"Clear", [&] { l.Clear(); }, 1, 1},
        {"Clear of an empty list", [&] { l.Clear(); }, 0, 0},
    };
    for (const auto& c : cases) {
        changing = changed = 0;
        c.action();
        EXPECT_EQ(changing, c.changing) << c.what;
        EXPECT_EQ(changed, c.changed) << c.what;
    }
}

TEST(StringList_Copying, AddStringsAndAssign) {
    TStringList source;
    source.SetCommaText("b,a");
    source.SetSorted(true);
    source.SetCaseSensitive(true);
    source.SetDuplicates(dupError);
    source.SetDelimiter(u';');
    source.SetStrictDelimiter(true);
    int live = 0;
    TTracked t(live);
    source.PutObject(0, &t);

    TStringList copy;
    copy.Add("old");
    copy.Assign(source);
    EXPECT_EQ(Items(copy), QStringList({"a", "b"}));
    EXPECT_EQ(copy.Objects(0), &t);
    EXPECT_TRUE(copy.Sorted());
    EXPECT_TRUE(copy.CaseSensitive());
    EXPECT_EQ(copy.Duplicates(), dupError);
    EXPECT_EQ(copy.DelimitedText(), "a;b");

    TStringList self;
    self.SetCommaText("x,y");
    self.AddStrings(self);
    EXPECT_EQ(Items(self), QStringList({"x", "y", "x", "y"}));
    self.Assign(self);
    EXPECT_EQ(self.Count(), 4);
}

TEST(StringList_Files, SavesAnsiWithCrLfByDefault) {
    const QString path = TempPath("lista.txt");
    TStringList l;
    l.AddStrings(QStringList({"Ação", "€ 1,00", "日本"}));
    l.SaveToFile(path);
    EXPECT_EQ(ReadAll(path), QByteArray("A\xE7\xE3o\r\n\x80 1,00\r\n??\r\n"));

    // Without a mark the file reads back as ANSI unless the encoding is named.
    struct Case { TTextEncoding encoding; QByteArray bytes; QString byDefault; };
    const Case cases[] = {
        {TTextEncoding::UTF8, "\xEF\xBB\xBF" "A\xC3\xA7\xC3\xA3o\r\n", "Ação"},
        {TTextEncoding::UTF8NoBOM, "A\xC3\xA7\xC3\xA3o\r\n", "AÃ§Ã£o"},
        {TTextEncoding::ANSI, "A\xE7\xE3o\r\n", "Ação"},
        {TTextEncoding::OEM, "A\x87\xC6o\r\n", "A‡Æo"},
        {TTextEncoding::Unicode, QByteArray("\xFF\xFE" "A\0\xE7\0\xE3\0o\0\r\0\n\0", 14), "Ação"},
    };
    for (const auto& c : cases) {
        TStringList one;
        one.Add("Ação");
        one.SaveToFile(path, c.encoding);
        EXPECT_EQ(ReadAll(path), c.bytes) << int(c.encoding);
        TStringList back;
        back.LoadFromFile(path);
        EXPECT_EQ(Items(back), QStringList({c.byDefault})) << int(c.encoding);
        back.LoadFromFile(path, c.encoding);
        EXPECT_EQ(Items(back), QStringList({"Ação"})) << int(c.encoding);
    }
}

TEST(StringList_Files, LoadDetectsTheMarkAndKeepsItForSaving) {
    const QString path = TempPath("marcado.txt");
    struct Case { QByteArray bytes; TTextEncoding asked; QStringList items; TTextEncoding found; };
    const Case cases[] = {
        {"\xEF\xBB\xBF" "a\xC3\xA7\r\nb", TTextEncoding::Default, {"aç", "b"}, TTextEncoding::UTF8},
        {"a\xE7\nb\n", TTextEncoding::Default, {"aç", "b"}, TTextEncoding::ANSI},
        {"\xEF\xBB\xBF" "x", TTextEncoding::ANSI, {"\u00EF\u00BB\u00BFx"}, TTextEncoding::ANSI},
        {"\xEF\xBB\xBF" "x\xC3\xA7", TTextEncoding::UTF8NoBOM, {"xç"}, TTextEncoding::UTF8NoBOM},
        {"x\xC3\xA7", TTextEncoding::UTF8, {"xç"}, TTextEncoding::UTF8},
        {"", TTextEncoding::Default, {}, TTextEncoding::ANSI},
        {"\xEF\xBB\xBF", TTextEncoding::Default, {}, TTextEncoding::UTF8},
    };
    for (const auto& c : cases) {
        WriteAll(path, c.bytes);
        TStringList l;
        l.LoadFromFile(path, c.asked);
        EXPECT_EQ(Items(l), c.items) << c.bytes.toHex().toStdString() << " -> " << Show(Items(l));
        EXPECT_EQ(l.Encoding(), c.found) << c.bytes.toHex().toStdString();
    }
    // A UTF-8 file is saved back as UTF-8 with its mark.
    WriteAll(path, "\xEF\xBB\xBF" "\xC3\xA7");
    TStringList l;
    l.LoadFromFile(path);
    l.Add("€");
    l.SaveToFile(path);
    EXPECT_EQ(ReadAll(path), QByteArray("\xEF\xBB\xBF" "\xC3\xA7\r\n\xE2\x82\xAC\r\n"));
}

TEST(StringList_Files, StreamsReadFromTheirPosition) {
    TBytesStream s(QByteArray("skip|a\r\nb"));
    s.SetPosition(5);
    TStringList l;
    l.LoadFromStream(s);
    EXPECT_EQ(Items(l), QStringList({"a", "b"}));
    TMemoryStream out;
    out.WriteBuffer("head:", 5);
    l.SaveToStream(out);
    EXPECT_EQ(QByteArray(static_cast<const char*>(out.Memory()), out.Size()), "head:a\r\nb\r\n");
}

TEST(StringList_Files, BadInputLoadsWithoutCrashing) {
    const QString path = TempPath("ruim.txt");
    WriteAll(path, "\xEF\xBB\xBF" "ok\xFF\xFE\xC3\r\n\xC0\xAFz");  // invalid UTF-8 after the mark
    TStringList l;
    l.LoadFromFile(path);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_TRUE(l[0].startsWith("ok"));
    EXPECT_TRUE(l[0].contains(QChar(0xFFFD)));
    EXPECT_TRUE(l[1].endsWith("z"));

    WriteAll(path, QByteArray("a\0b\r\n\0\r\nc", 9));
    l.LoadFromFile(path);
    EXPECT_EQ(Items(l), QStringList({QString("a") + QChar(0) + "b", QString(QChar(0)), "c"}));

    QByteArray huge(10 * 1024 * 1024, 'x');
    huge.append("\r\nfim");
    WriteAll(path, huge);
    l.LoadFromFile(path);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l[0].size(), 10 * 1024 * 1024);
    EXPECT_EQ(l[1], "fim");
}

TEST(StringList_Files, MissingFileRaisesEFOpenError) {
    const QString path = TempPath("nao-existe.txt");
    TStringList l;
    l.Add("kept");
    try {
        l.LoadFromFile(path);
        ADD_FAILURE() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Não é possível abrir o arquivo \"" + path +
                                   "\". O sistema não pode encontrar o arquivo especificado.");
    }
    EXPECT_EQ(Items(l), QStringList({"kept"}));
    EXPECT_THROW(l.SaveToFile(TempPath("sem/pasta.txt")), EFCreateError);
}
