#pragma once
// Values of user rights, the registry of right types and the rights stream of one user group and
// one module (GRUPOUSUARIODIREITO.DIREITO), as the suite's other programs read and write it.
//
//   nDadosDireito_U::RegistrarTiposDireito();                 // once at start (nUsers::Inicializar)
//   TnListaDadosDireito L = nDadosDireito_U::LerBlobDireitos(Blob);
//   L[0]->AssignMax(*Outro);                                  // merging two groups' rights
//   const QByteArray Novo = nDadosDireito_U::GravarBlobDireitos(L);   // empty for no rights
//
// Common rights are 16-bit numbers: 1 not specified, 2 none, 4 read only, bits 8/16/32 insert,
// update, delete, 56 full. The stream is the component writer's values: 01, per right Tipo,
// KeyHash and the value, 00. The blob is a zip with the one entry "trelmo" under the default
// archive password (data/util/nUtilZip.h: traditional zip encryption, no protection).
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TReader;
class TWriter;
class TnDadosDireito;
// The frames that edit each right type (users/nFraDireitoUsuario_U.h).
class TnFraDireitoUsuario;

// A value class: its name and its parameterless constructor.
struct TnClasseDadosDireito {
    const char* Nome;
    TnDadosDireito* (*Criar)();
};
using TnDadosDireitoClass = const TnClasseDadosDireito*;

class TnDadosDireito : public TObject {
public:
    ~TnDadosDireito() override = default;
    const char* ClassName() const override { return Classe()->Nome; }
    virtual TnDadosDireitoClass Classe() const = 0;

    Byte Tipo = 0;
    // The CRC-32 of the right's name, 0 to 4294967295.
    Int64 KeyHash = 0;

    Integer AsInteger() const { return GetAsInteger(); }
    void SetAsInteger(Integer Value) { SetAsIntegerValue(Value); }
    QString AsString() const { return GetAsString(); }
    void SetAsString(const QString& Value) { SetAsStringValue(Value); }

    // Tipo and KeyHash, then AssignDados.
    void Assign(const TnDadosDireito& Origem);
    // The value only; a source of another class leaves the not-specified state.
    virtual void AssignDados(const TnDadosDireito& Origem);
    // Merges another group's right into this one (the rules of each class).
    virtual void AssignMax(const TnDadosDireito& Origem);
    // Tipo, KeyHash and the value; Read takes KeyHash and the value (CreateRead took the type).
    virtual void Write(TWriter& Writer) const = 0;
    virtual void Read(TReader& Reader) = 0;
    virtual void SetNaoEspecificado() = 0;
    virtual bool EhNaoEspecificado() const = 0;
    virtual Integer TipoCompativel() const = 0;
    virtual bool EhIgual(const TnDadosDireito& Outro) const = 0;

    // A new value of the class registered for the type (GetDireitoUsuarioFraClass's errors).
    static std::unique_ptr<TnDadosDireito> CreateClone(Integer ATipo);
    // Type (its low 8 bits choose the class), then the value's Read.
    static std::unique_ptr<TnDadosDireito> CreateRead(TReader& Reader);
    std::unique_ptr<TnDadosDireito> Clone() const;

protected:
    TnDadosDireito() = default;
    virtual Integer GetAsInteger() const = 0;
    virtual QString GetAsString() const = 0;
    virtual void SetAsIntegerValue(Integer Value) = 0;
    virtual void SetAsStringValue(const QString& Value) = 0;
};

class TnDadosDirWord : public TnDadosDireito {
public:
    TnDadosDirWord() { TnDadosDirWord::SetNaoEspecificado(); }
    static const TnClasseDadosDireito ClasseDados;
    TnDadosDireitoClass Classe() const override { return &ClasseDados; }

    Word Direito = 1;

    void AssignDados(const TnDadosDireito& Origem) override;
    void AssignMax(const TnDadosDireito& Origem) override;
    void Write(TWriter& Writer) const override;
    void Read(TReader& Reader) override;
    void SetNaoEspecificado() override { Direito = 1; }
    bool EhNaoEspecificado() const override { return Direito == 1; }
    Integer TipoCompativel() const override { return 0; }
    bool EhIgual(const TnDadosDireito& Outro) const override;

protected:
    Integer GetAsInteger() const override { return Direito; }
    QString GetAsString() const override { return QString::number(Direito); }
    void SetAsIntegerValue(Integer Value) override { Direito = static_cast<Word>(Value); }
    // StrToInt's conversion error leaves the value as it was.
    void SetAsStringValue(const QString& Value) override;
};

// An activity code.
class TnDadosDirWord2 : public TnDadosDirWord {
public:
    TnDadosDirWord2() { TnDadosDirWord2::SetNaoEspecificado(); }
    static const TnClasseDadosDireito ClasseDados;
    TnDadosDireitoClass Classe() const override { return &ClasseDados; }

    void AssignDados(const TnDadosDireito& Origem) override;
    void SetNaoEspecificado() override { Direito = 65535; }
    bool EhNaoEspecificado() const override { return Direito == 65535; }
    Integer TipoCompativel() const override { return 4; }
    bool EhIgual(const TnDadosDireito& Outro) const override;
};

// An activity code with a report-form type code; "Atividade;TipoRelatorio" as text, Atividade in
// the low and TipoRelatorio in the high 16 bits as integer.
class TnDadosDirWordDuplo : public TnDadosDireito {
public:
    TnDadosDirWordDuplo() { TnDadosDirWordDuplo::SetNaoEspecificado(); }
    static const TnClasseDadosDireito ClasseDados;
    TnDadosDireitoClass Classe() const override { return &ClasseDados; }

    SmallInt Atividade = -1;
    SmallInt TipoRelatorio = -1;

    void AssignDados(const TnDadosDireito& Origem) override;
    void AssignMax(const TnDadosDireito& Origem) override;
    void Write(TWriter& Writer) const override;
    void Read(TReader& Reader) override;
    void SetNaoEspecificado() override { Atividade = TipoRelatorio = -1; }
    bool EhNaoEspecificado() const override { return Atividade == -1 || TipoRelatorio == -1; }
    Integer TipoCompativel() const override { return 4; }
    bool EhIgual(const TnDadosDireito& Outro) const override;

protected:
    Integer GetAsInteger() const override;
    QString GetAsString() const override;
    void SetAsIntegerValue(Integer Value) override;
    void SetAsStringValue(const QString& Value) override;
};

// Free text (a company filter, a document-portal category).
class TnDadosDirString : public TnDadosDireito {
public:
    TnDadosDirString() = default;
    static const TnClasseDadosDireito ClasseDados;
    TnDadosDireitoClass Classe() const override { return &ClasseDados; }

    QString Direito;

    void AssignDados(const TnDadosDireito& Origem) override;
    void AssignMax(const TnDadosDireito& Origem) override;
    void Write(TWriter& Writer) const override;
    void Read(TReader& Reader) override;
    void SetNaoEspecificado() override { Direito.clear(); }
    bool EhNaoEspecificado() const override { return Direito.isEmpty(); }
    Integer TipoCompativel() const override { return 0; }
    bool EhIgual(const TnDadosDireito& Outro) const override;

protected:
    Integer GetAsInteger() const override;
    QString GetAsString() const override { return Direito; }
    void SetAsIntegerValue(Integer Value) override { Direito = QString::number(Value); }
    void SetAsStringValue(const QString& Value) override { Direito = Value; }
};

// The data of one node of the rights tree.
class TnNoDadosDireito {
public:
    TComponent* Action = nullptr;
    std::unique_ptr<TnDadosDireito> Direito;
    void* Proximo = nullptr;
};

using TnListaDadosDireito = std::vector<std::unique_ptr<TnDadosDireito>>;

namespace nDadosDireito_U {

// One registered right type; empty entries have no value class.
struct TnEntradaTipoDireito {
    TClass Frame = nullptr;
    TnDadosDireitoClass Dados = nullptr;
};

// Registers a type, growing the registry to AIndice + 1. AFrame nil: the frame is not known yet;
// otherwise it must derive from TnFraDireitoUsuario.
void SetDireitoUsuarioClass(Integer AIndice, TClass AFrame, TnDadosDireitoClass ADados);
// The value class of the type; "GetDireitoUsuarioFraClass index %d não existe!" past the end or
// for an empty entry.
TnDadosDireitoClass GetDireitoUsuarioFraClass(Integer AIndice);
// The registry, indexed by type.
const std::vector<TnEntradaTipoDireito>& TiposDireito();
// Types 0 to 6 with their frames and value classes (type 6 without a frame until document
// sending brings it); 4 and 5 stay empty in the real-estate edition (product ordinal 2).
void RegistrarTiposDireito();
// Empties the registry (the end of the program, tests).
void LimparTiposDireito();

// The key of a right's name: TnHashCRC32::HashValue, unsigned in 64 bits.
Int64 GerarHash(const QString& ANome);

// The stream: 01, each right (Tipo, KeyHash, value), 00.
void EscreverDireitos(TWriter& Writer, const TnListaDadosDireito& ALista);
QByteArray StreamDireitos(const TnListaDadosDireito& ALista);
// Reads the whole list; any error leaves nothing.
TnListaDadosDireito LerDireitos(TReader& Reader);
TnListaDadosDireito LerStreamDireitos(const QByteArray& AStream);

// The column's value: the stream in a zip entry "trelmo" under the default archive password; an
// empty list gives an empty array (the column stays null).
QByteArray GravarBlobDireitos(const TnListaDadosDireito& ALista);
// The column's value to write: the blob, Null for an empty list.
QVariant ValorColunaDireitos(const TnListaDadosDireito& ALista);
// An empty blob is an empty list; the zip layer's errors pass.
TnListaDadosDireito LerBlobDireitos(const QByteArray& ABlob);

}  // namespace nDadosDireito_U
