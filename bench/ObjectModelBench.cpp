// Object model: class lookup by name in registries of 10 and 10,000 classes, property lookup by
// name in classes of 10 and 10,000 properties (hashed: the same time per lookup at both sizes),
// and ordinal property access through TPropInfo beside a direct call.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"

namespace {

class TBenchObject : public TPersistent {
    TARNEX_CLASS(TBenchObject, TPersistent)
public:
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    Integer Field = 0;

private:
    Integer FWidth = 0;
};

TARNEX_IMPLEMENT_CLASS(TBenchObject) {
    P.Integer("Width", &TBenchObject::Width, &TBenchObject::SetWidth).Default(0);
    P.Integer("Field", &TBenchObject::Field);
}

// Meta-classes made at run time, with names kept alive beside them.
struct TBenchClass {
    QByteArray Name;
    std::unique_ptr<TMetaClass> Meta;
};

std::vector<TBenchClass>& BenchClasses() {
    static std::vector<TBenchClass> Classes;
    return Classes;
}

// Registers exactly Count of the run-time classes TBench00000, TBench00001... (names of one
// length, so that both sizes hash and compare the same amount of text).
void RegisterBenchClasses(std::size_t Count) {
    auto& Classes = BenchClasses();
    while (Classes.size() < Count) {
        TBenchClass C;
        C.Name = QStringLiteral("TBench%1").arg(Classes.size(), 5, 10, QChar(u'0')).toUtf8();
        C.Meta = std::make_unique<TMetaClass>(C.Name.constData(), TPersistent::StaticClass(), nullptr,
                                              nullptr, nullptr);
        Classes.push_back(std::move(C));
    }
    for (std::size_t I = 0; I < Classes.size(); ++I) {
        if (I < Count) {
            RegisterClass(Classes[I].Meta.get());
        } else {
            UnRegisterClass(Classes[I].Meta.get());
        }
    }
}

void BM_FindClass(benchmark::State& State) {
    const auto Count = static_cast<std::size_t>(State.range(0));
    RegisterBenchClasses(Count);
    // Names spread over the registry, in another letter case than registered.
    std::vector<QString> Names;
    for (std::size_t I = 0; I < 8; ++I) {
        Names.push_back(QStringLiteral("tbench%1").arg(I * (Count - 1) / 7, 5, 10, QChar(u'0')));
    }
    std::size_t Next = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(FindClass(Names[Next]));
        Next = (Next + 1) % Names.size();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FindClass)->Arg(10)->Arg(10000);

template <int Count>
void DeclareMany(TMetaClass& Meta) {
    TPropertyDeclarer<TBenchObject> P(Meta);
    for (int I = 0; I < Count; ++I) {
        P.Integer(QStringLiteral("Prop%1").arg(I, 5, 10, QChar(u'0')), &TBenchObject::Field);
    }
}

TClass ClassWithProperties(int Count) {
    static TMetaClass Ten("TTenProps", TPersistent::StaticClass(), nullptr, nullptr, &DeclareMany<10>);
    static TMetaClass TenThousand("TTenThousandProps", TPersistent::StaticClass(), nullptr, nullptr,
                                  &DeclareMany<10000>);
    return Count == 10 ? &Ten : &TenThousand;
}

void BM_FindProperty(benchmark::State& State) {
    const auto Count = static_cast<int>(State.range(0));
    const TClass C = ClassWithProperties(Count);
    std::vector<QString> Names;
    for (int I = 0; I < 8; ++I) {
        Names.push_back(QStringLiteral("PROP%1").arg(I * (Count - 1) / 7, 5, 10, QChar(u'0')));
    }
    benchmark::DoNotOptimize(C->Properties().size());  // tables built outside the timing
    std::size_t Next = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(C->FindProperty(Names[Next]));
        Next = (Next + 1) % Names.size();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FindProperty)->Arg(10)->Arg(10000);

void BM_GetOrdThroughPropInfo(benchmark::State& State) {
    TBenchObject Object;
    Object.SetWidth(42);
    const TPropInfo* Width = TBenchObject::StaticClass()->FindProperty("Width");
    for (auto _ : State) {
        benchmark::DoNotOptimize(Width->GetOrd(&Object));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_GetOrdThroughPropInfo);

void BM_SetOrdThroughPropInfo(benchmark::State& State) {
    TBenchObject Object;
    const TPropInfo* Width = TBenchObject::StaticClass()->FindProperty("Width");
    Int64 Value = 0;
    for (auto _ : State) {
        Width->SetOrd(&Object, ++Value);
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_SetOrdThroughPropInfo);

void BM_GetOrdOfField(benchmark::State& State) {
    TBenchObject Object;
    const TPropInfo* Field = TBenchObject::StaticClass()->FindProperty("Field");
    for (auto _ : State) {
        benchmark::DoNotOptimize(Field->GetOrd(&Object));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_GetOrdOfField);

// The same read as a plain call, for scale.
void BM_GetDirect(benchmark::State& State) {
    TBenchObject Object;
    TBenchObject* Volatile = &Object;
    benchmark::DoNotOptimize(Volatile);
    for (auto _ : State) {
        benchmark::DoNotOptimize(Volatile->Width());
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_GetDirect);

}  // namespace
