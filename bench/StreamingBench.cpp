// Component streaming throughput: writing and reading about 1 MB of component text, and the
// text <-> binary conversions on their own. Reports bytes of text per second.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"

namespace {

TARNEX_ENUM(TBnKind, bkText, bkNumber, bkDate)

class TBnField : public TComponent {
    TARNEX_CLASS(TBnField, TComponent)
public:
    explicit TBnField(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    QString FieldName, Caption, Mask;
    Integer Size = 0;
    TBnKind Kind = bkText;
    bool IsKey = false;
    double Ratio = 0;
};

TARNEX_IMPLEMENT_CLASS(TBnField) {
    P.String("FieldName", &TBnField::FieldName);
    P.String("Caption", &TBnField::Caption);
    P.String("Mask", &TBnField::Mask);
    P.Integer("Size", &TBnField::Size).Default(0);
    P.Enum("Kind", &TBnField::Kind).Default(bkText);
    P.Boolean("IsKey", &TBnField::IsKey).Default(false);
    P.Float("Ratio", &TBnField::Ratio);
}

class TBnTable : public TComponent {
    TARNEX_CLASS(TBnTable, TComponent)
public:
    explicit TBnTable(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    TStringList* Notes() const { return FNotes.get(); }
    QString TableName;
    Integer Left = 0, Top = 0;
    void GetChildren(const TGetChildProc& Proc, TComponent*) override {
        for (int I = 0; I < ComponentCount(); ++I) {
            Proc(Components(I));
        }
    }
    TComponent* GetChildOwner() override { return this; }

private:
    std::unique_ptr<TStringList> FNotes = std::make_unique<TStringList>();
};

TARNEX_IMPLEMENT_CLASS(TBnTable) {
    P.String("TableName", &TBnTable::TableName);
    P.Integer("Left", &TBnTable::Left).Default(0);
    P.Integer("Top", &TBnTable::Top).Default(0);
    P.Strings("Notes", &TBnTable::Notes);
}

class TBnModel : public TComponent {
    TARNEX_CLASS(TBnModel, TComponent)
public:
    explicit TBnModel(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
};

TARNEX_IMPLEMENT_CLASS(TBnModel) {}

std::unique_ptr<TBnModel> BigModel() {
    RegisterClasses({TBnModel::StaticClass(), TBnTable::StaticClass(), TBnField::StaticClass()});
    auto Model = std::make_unique<TBnModel>();
    Model->SetName(QStringLiteral("Modelo"));
    for (int T = 0; T < 300; ++T) {
        auto* Table = new TBnTable(Model.get());
        Table->TableName = QStringLiteral("TABELA_%1").arg(T);
        Table->Left = T * 7;
        Table->Top = T * 3;
        Table->Notes()->Add(
            QStringLiteral("Tabela de movimentação número %1, mantida pelo setor fiscal").arg(T));
        for (int F = 0; F < 16; ++F) {
            auto* Field = new TBnField(Table);
            Field->FieldName = QStringLiteral("CAMPO_%1_%2").arg(T).arg(F);
            Field->Caption =
                QStringLiteral("Descrição do campo %1 da tabela %2, com acentuação").arg(F).arg(T);
            Field->Mask = F % 3 == 0 ? QStringLiteral("#,##0.00") : QString();
            Field->Size = 10 + F;
            Field->Kind = static_cast<TBnKind>(F % 3);
            Field->IsKey = F == 0;
            Field->Ratio = F * 0.125;
        }
    }
    return Model;
}

QByteArray ModelText() {
    static const QByteArray Text = [] {
        const auto Model = BigModel();
        TBytesStream Stream;
        rtl::WriteComponentText(Stream, Model.get());
        return Stream.Bytes();
    }();
    return Text;
}

void BM_WriteComponentText(benchmark::State& State) {
    const auto Model = BigModel();
    Int64 Bytes = 0;
    for (auto _ : State) {
        TBytesStream Stream;
        rtl::WriteComponentText(Stream, Model.get());
        Bytes += Stream.Size();
        benchmark::DoNotOptimize(Stream.Bytes().constData());
    }
    State.SetBytesProcessed(Bytes);
}
BENCHMARK(BM_WriteComponentText)->Unit(benchmark::kMillisecond);

void BM_ReadComponentText(benchmark::State& State) {
    const QByteArray Text = ModelText();
    for (auto _ : State) {
        TBytesStream Stream(Text);
        std::unique_ptr<TComponent> Model(rtl::ReadComponentText(Stream));
        benchmark::DoNotOptimize(Model.get());
    }
    State.SetBytesProcessed(State.iterations() * Text.size());
    State.counters["text_bytes"] = static_cast<double>(Text.size());
}
BENCHMARK(BM_ReadComponentText)->Unit(benchmark::kMillisecond);

void BM_ObjectTextToBinary(benchmark::State& State) {
    const QByteArray Text = ModelText();
    for (auto _ : State) {
        TBytesStream In(Text);
        TBytesStream Out;
        rtl::ObjectTextToBinary(In, Out);
        benchmark::DoNotOptimize(Out.Bytes().constData());
    }
    State.SetBytesProcessed(State.iterations() * Text.size());
}
BENCHMARK(BM_ObjectTextToBinary)->Unit(benchmark::kMillisecond);

void BM_ObjectBinaryToText(benchmark::State& State) {
    const QByteArray Text = ModelText();
    TBytesStream In(Text);
    TBytesStream Binary;
    rtl::ObjectTextToBinary(In, Binary);
    for (auto _ : State) {
        TBytesStream BinIn(Binary.Bytes());
        TBytesStream Out;
        rtl::ObjectBinaryToText(BinIn, Out);
        benchmark::DoNotOptimize(Out.Bytes().constData());
    }
    State.SetBytesProcessed(State.iterations() * Text.size());
}
BENCHMARK(BM_ObjectBinaryToText)->Unit(benchmark::kMillisecond);

}  // namespace
