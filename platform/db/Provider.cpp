#include "platform/db/Provider.h"

#include <QStringList>

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/IndexKeys.h"
#include "platform/db/Params.h"
#include "platform/db/ProviderSupport.h"

namespace {

// The data fields of a dataset, the order of a packet's slots.
std::vector<TField*> DataFields(const TDataSet& DataSet) {
    std::vector<TField*> Result;
    for (TField* F : *DataSet.Fields())
        if (F->FieldKind() == fkData)
            Result.push_back(F);
    return Result;
}

// Field numbers (from 1) of the named fields in Defs, space-separated; empty when one is missing.
QString FieldNumbers(const std::vector<cds::TFieldInfo>& Defs, const QStringList& Names) {
    QStringList Numbers;
    for (const QString& Name : Names) {
        Integer Found = 0;
        for (size_t I = 0; I < Defs.size() && Found == 0; ++I)
            if (rtl::AnsiSameText(Defs[I].Name, Name))
                Found = static_cast<Integer>(I) + 1;
        if (Found == 0)
            return QString();
        Numbers << QString::number(Found);
    }
    return Numbers.join(QLatin1Char(' '));
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TDataSetProvider) {
    P.Component("DataSet", &TDataSetProvider::DataSet, &TDataSetProvider::SetDataSet);
    P.Set("Options", &TDataSetProvider::Options, &TDataSetProvider::SetOptions).Default(TProviderOptions{});
    P.Enum("UpdateMode", &TDataSetProvider::UpdateMode, &TDataSetProvider::SetUpdateMode).Default(upWhereAll);
    P.Boolean("ResolveToDataSet", &TDataSetProvider::ResolveToDataSet, &TDataSetProvider::SetResolveToDataSet)
        .Default(false);
    P.Event("BeforeGetRecords", &TDataSetProvider::BeforeGetRecords);
    P.Event("AfterGetRecords", &TDataSetProvider::AfterGetRecords);
    P.Event("BeforeExecute", &TDataSetProvider::BeforeExecute);
    P.Event("AfterExecute", &TDataSetProvider::AfterExecute);
}

TDataSetProvider::TDataSetProvider(TComponent* AOwner) : TComponent(AOwner) {}

TDataSetProvider::~TDataSetProvider() {
    SetDataSet(nullptr);
}

void TDataSetProvider::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet)
        return;
    CloseSource();
    SetReference(FDataSet, Value);
}

void TDataSetProvider::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet) {
        FDataSet = nullptr;
        FSourceOpened = false;
    }
}

IProviderSupport& TDataSetProvider::Support() const {
    if (FDataSet == nullptr)
        rtl::DatabaseError(rtl::provmsg::SNoDataSet, this);
    auto* PS = dynamic_cast<IProviderSupport*>(FDataSet);
    if (PS == nullptr)
        rtl::DatabaseErrorFmt(rtl::provmsg::SNoProviderSupport, {FDataSet->Name()}, this);
    return *PS;
}

void TDataSetProvider::CloseSource() {
    if (FSourceOpened && FDataSet != nullptr && FDataSet->Active())
        FDataSet->Close();
    FSourceOpened = false;
}

void TDataSetProvider::SetUp(IProviderSupport& PS, const QString& CommandText, const TParams* Params) {
    if (!CommandText.isEmpty() && CommandText != PS.PSGetCommandText()) {
        if (!FOptions.Contains(poAllowCommandText))
            rtl::DatabaseError(rtl::provmsg::SCommandTextNotAllowed, this);
        CloseSource();
        PS.PSSetCommandText(CommandText);
    }
    if (Params != nullptr && Params->Count() > 0) {
        CloseSource();
        PS.PSSetParams(Params);
    }
}

void TDataSetProvider::ReturnParams(IProviderSupport& PS, TParams* Params) const {
    const TParams* Source = PS.PSGetParams();
    if (Params == nullptr || Source == nullptr)
        return;
    for (Integer I = 0; I < Params->Count(); ++I) {
        TParam* Target = Params->Items(I);
        if (Target->ParamType() != ptOutput && Target->ParamType() != ptInputOutput &&
            Target->ParamType() != ptResult)
            continue;
        if (const TParam* From = Source->FindParam(Target->Name())) {
            Target->SetDataType(From->DataType());
            Target->SetValue(From->Value());
        }
    }
}

std::shared_ptr<cds::TStore> TDataSetProvider::MakeStore(IProviderSupport& PS, bool MetaData) const {
    auto Store = std::make_shared<cds::TStore>();
    for (TField* F : DataFields(*FDataSet)) {
        cds::TFieldInfo Info;
        Info.Name = F->FieldName();
        Info.DataType = F->DataType();
        Info.Size = F->Size();
        const Integer Def = FDataSet->FieldDefs()->IndexOf(F->FieldName());
        if (Def >= 0) {
            const TFieldDef* D = FDataSet->FieldDefs()->Items(Def);
            Info.Precision = D->Precision();
            Info.Attributes = D->Attributes();
        }
        if (F->Required())
            Info.Attributes.Include(faRequired);
        Store->Defs.push_back(std::move(Info));
    }
    Store->SlotCount = static_cast<Integer>(Store->Defs.size());
    if (!MetaData)
        return Store;
    QStringList Order;
    for (const dbkeys::TIndexColumn& C : dbkeys::ParseIndexColumns(PS.PSGetDefaultOrder()))
        Order << C.Name;
    if (const QString Numbers = FieldNumbers(Store->Defs, Order); !Numbers.isEmpty())
        Store->Params.emplace_back(QStringLiteral("DEFAULT_ORDER"), Numbers);
    QStringList Key;
    const QString KeyFields = PS.PSGetKeyFields();
    if (!KeyFields.isEmpty()) {
        for (const QString& Name : KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            Key << rtl::Trim(Name);
    } else {
        for (TField* F : DataFields(*FDataSet))
            if (F->ProviderFlags().Contains(pfInKey))
                Key << F->FieldName();
    }
    if (const QString Numbers = FieldNumbers(Store->Defs, Key); !Numbers.isEmpty())
        Store->Params.emplace_back(QStringLiteral("PRIMARY_KEY"), Numbers);
    return Store;
}

TProviderPacket TDataSetProvider::GetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options,
                                             const QString& CommandText, TParams* Params, QVariant& OwnerData) {
    RecsOut = 0;
    if (BeforeGetRecords)
        BeforeGetRecords(this, OwnerData);
    IProviderSupport& PS = Support();
    if (Options.Contains(grReset)) {
        CloseSource();
        if (FDataSet->Active() && !FDataSet->Bof())
            FDataSet->First();
    }
    SetUp(PS, CommandText, Params);
    if (!FDataSet->Active()) {
        FDataSet->Open();
        FSourceOpened = true;
    }
    TProviderPacket Packet;
    Packet.Store = MakeStore(PS, Options.Contains(grMetaData));
    const std::vector<TField*> Fields = DataFields(*FDataSet);
    const bool SkipBlobs = FOptions.Contains(poFetchBlobsOnDemand);
    cds::TStore& Store = *Packet.Store;
    while ((Count < 0 || RecsOut < Count) && !FDataSet->Eof()) {
        TRecordValues Values(Fields.size());
        for (size_t I = 0; I < Fields.size(); ++I)
            if (!(SkipBlobs && Fields[I]->IsBlob()))
                Values[I] = FDataSet->GetFieldValue(Fields[I]);
        Store.NewRow(std::move(Values), nullptr);
        ++RecsOut;
        FDataSet->Next();
    }
    // Nothing was asked for: the rows stay for the next request, from the first one.
    Packet.EndOfData = Count != 0 && FDataSet->Eof();
    if (Packet.EndOfData || Count == 0)
        CloseSource();
    ReturnParams(PS, Params);
    if (AfterGetRecords)
        AfterGetRecords(this, OwnerData);
    return Packet;
}

TProviderPacket TDataSetProvider::GetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options,
                                             const QString& CommandText, TParams* Params) {
    QVariant OwnerData;
    return GetRecords(Count, RecsOut, Options, CommandText, Params, OwnerData);
}

TProviderPacket TDataSetProvider::GetMetaData() {
    Integer RecsOut = 0;
    return GetRecords(0, RecsOut, TGetRecordOptions{grMetaData, grReset});
}

void TDataSetProvider::Execute(const QString& CommandText, TParams* Params, QVariant& OwnerData) {
    if (BeforeExecute)
        BeforeExecute(this, OwnerData);
    IProviderSupport& PS = Support();
    SetUp(PS, CommandText, Params);
    CloseSource();
    PS.PSExecute();
    ReturnParams(PS, Params);
    if (AfterExecute)
        AfterExecute(this, OwnerData);
}
