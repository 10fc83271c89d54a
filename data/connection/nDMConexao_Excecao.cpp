// TnDMConexao::TratarExcecao: the rules that turn a database exception into a user message.
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nDialogosDados.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/errors/nUtilException.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"

namespace {

// ASCII letters upper-cased, every other character kept (so "ó" stays "ó").
std::u16string MaiusculasAscii(const QString& Texto) {
    std::u16string R(static_cast<std::size_t>(Texto.size()), u'\0');
    const char16_t* Origem = reinterpret_cast<const char16_t*>(Texto.utf16());
    for (std::size_t I = 0; I < R.size(); ++I) {
        const char16_t C = Origem[I];
        R[I] = (C >= u'a' && C <= u'z') ? char16_t(C - (u'a' - u'A')) : C;
    }
    return R;
}

// Every rule text at once: an Aho-Corasick automaton over the characters of the texts (ASCII
// letters upper-cased; any other character is its own, and characters no text holds share one
// class), so a message is read once whatever the number of texts. At most 64 texts.
class TBuscaTextos {
public:
    // Adds an upper-cased text; its bit in Buscar's answer is the index returned.
    int Adicionar(const char16_t* Texto) {
        FTextos.push_back(MaiusculasAscii(QString::fromUtf16(Texto)));
        FMaiorTexto = std::max(FMaiorTexto, FTextos.back().size());
        return static_cast<int>(FTextos.size()) - 1;
    }

    // Builds the automaton from the texts added.
    void Montar() {
        Q_ASSERT(FTextos.size() <= 64);
        FClasse.fill(0);
        std::vector<char16_t> Caracteres;
        for (const std::u16string& T : FTextos) {
            for (const char16_t C : T) {
                Q_ASSERT(C < 256);
                if (FClasse[C] == 0) {
                    FClasse[C] = static_cast<std::uint8_t>(++FClasses);
                    Caracteres.push_back(C);
                }
            }
        }
        ++FClasses;  // class 0: any other character
        for (char16_t C = u'a'; C <= u'z'; ++C) {
            FClasse[C] = FClasse[C - (u'a' - u'A')];
        }
        // The trie: transitions by class (0: none yet), the text bits ending in each state.
        std::vector<std::vector<std::uint32_t>> Filhos(1, std::vector<std::uint32_t>(FClasses, 0));
        std::vector<std::uint64_t> Saida(1, 0);
        for (std::size_t I = 0; I < FTextos.size(); ++I) {
            std::uint32_t Estado = 0;
            for (const char16_t C : FTextos[I]) {
                std::uint32_t& Proximo = Filhos[Estado][FClasse[C]];
                if (Proximo == 0) {
                    Proximo = static_cast<std::uint32_t>(Filhos.size());
                    Filhos.emplace_back(FClasses, 0);
                    Saida.push_back(0);
                }
                Estado = Proximo;
            }
            Saida[Estado] |= std::uint64_t(1) << I;
        }
        // Breadth first: the missing transitions follow the longest proper suffix, whose bits
        // the state inherits.
        std::vector<std::uint32_t> Falha(Filhos.size(), 0);
        std::vector<std::uint32_t> Fila;
        for (std::uint32_t& F : Filhos[0]) {
            if (F != 0) {
                Fila.push_back(F);
            }
        }
        for (std::size_t I = 0; I < Fila.size(); ++I) {
            const std::uint32_t Estado = Fila[I];
            Saida[Estado] |= Saida[Falha[Estado]];
            for (int K = 0; K < FClasses; ++K) {
                std::uint32_t& F = Filhos[Estado][K];
                if (F != 0) {
                    Falha[F] = Filhos[Falha[Estado]][K];
                    Fila.push_back(F);
                } else {
                    F = Filhos[Falha[Estado]][K];
                }
            }
        }
        // One row per state: its transitions as row offsets, then its bits in two words.
        FLargura = static_cast<std::uint32_t>(FClasses) + 2;
        FTabela.assign(Filhos.size() * FLargura, 0);
        for (std::size_t E = 0; E < Filhos.size(); ++E) {
            std::uint32_t* Linha = FTabela.data() + E * FLargura;
            for (int K = 0; K < FClasses; ++K) {
                const std::uint32_t Alvo = Filhos[E][K];
                Linha[K] = Alvo * FLargura | (Saida[Alvo] != 0 ? ComTextos : 0);
            }
            Linha[FClasses] = static_cast<std::uint32_t>(Saida[E]);
            Linha[FClasses + 1] = static_cast<std::uint32_t>(Saida[E] >> 32);
        }
    }

    // Bit I set when text I occurs in Texto (ASCII case ignored). Four stretches of the text,
    // overlapping by the longest text less one character, are read side by side, so the four
    // chains of table reads overlap in time.
    std::uint64_t Buscar(const QString& Texto) const {
        const char16_t* Inicio = reinterpret_cast<const char16_t*>(Texto.utf16());
        const std::size_t N = static_cast<std::size_t>(Texto.size());
        constexpr int Trechos = 4;
        const char16_t* De[Trechos];
        const char16_t* Ate[Trechos];
        for (int I = 0; I < Trechos; ++I) {
            const std::size_t Fim = N * (I + 1) / Trechos;
            const std::size_t Comeco = N * I / Trechos;
            De[I] = Inicio + (Comeco > FMaiorTexto ? Comeco - FMaiorTexto : 0);
            Ate[I] = Inicio + Fim;
        }
        std::uint32_t Linha[Trechos] = {};
        std::uint64_t Achados = 0;
        // While every stretch has characters left.
        std::size_t Comum = std::size_t(Ate[0] - De[0]);
        for (int I = 1; I < Trechos; ++I) {
            Comum = std::min(Comum, std::size_t(Ate[I] - De[I]));
        }
        for (std::size_t K = 0; K < Comum; ++K) {
            for (int I = 0; I < Trechos; ++I) {
                Passo(Linha[I], De[I][K], Achados);
            }
        }
        for (int I = 0; I < Trechos; ++I) {
            for (const char16_t* P = De[I] + Comum; P < Ate[I]; ++P) {
                Passo(Linha[I], *P, Achados);
            }
        }
        return Achados;
    }

private:
    // Row offsets with this bit lead to a state where texts end.
    static constexpr std::uint32_t ComTextos = 0x80000000u;

    void Passo(std::uint32_t& Linha, char16_t C, std::uint64_t& Achados) const {
        Linha = FTabela[Linha + (C < 256 ? FClasse[C] : 0)];
        if (Linha & ComTextos) [[unlikely]] {
            Linha &= ~ComTextos;
            const std::uint32_t Bits = static_cast<std::uint32_t>(FClasses);
            Achados |= FTabela[Linha + Bits] | (std::uint64_t(FTabela[Linha + Bits + 1]) << 32);
        }
    }

    std::vector<std::u16string> FTextos;
    std::size_t FMaiorTexto = 0;
    std::array<std::uint8_t, 256> FClasse{};
    int FClasses = 0;
    std::uint32_t FLargura = 0;
    std::vector<std::uint32_t> FTabela;
};

// What a rule reads of the exception.
struct TContexto {
    TnDMConexao& DM;
    const std::exception& E;
    const QString& Msg;
    // Bit I: the rule text I occurs.
    std::uint64_t Achados;
};

// The text between the first two occurrences of Aspa; empty when there are fewer than two.
QString EntreAspas(const QString& Msg, QChar Aspa) {
    const qsizetype Inicio = Msg.indexOf(Aspa);
    if (Inicio < 0) {
        return QString();
    }
    const qsizetype Fim = Msg.indexOf(Aspa, Inicio + 1);
    return Fim < 0 ? QString() : Msg.mid(Inicio + 1, Fim - Inicio - 1);
}

// The column of a "field value required" message: from just after the first "column " (case
// ignored) to the first "," after it, or to the end; empty without "column ".
QString ColunaDaMensagem(const TContexto& C) {
    const QLatin1StringView Marca("column ");
    const qsizetype Inicio = C.Msg.indexOf(Marca, 0, Qt::CaseInsensitive);
    if (Inicio < 0) {
        return QString();
    }
    const qsizetype De = Inicio + Marca.size();
    const qsizetype Virgula = C.Msg.indexOf(u',', De);
    return C.Msg.mid(De, Virgula < 0 ? -1 : Virgula - De);
}

void Erro(const QString& Texto) {
    nDialogosDados::MostrarOk(Texto, mtError);
}

// Closes the connection and opens it again (TnDMConexao::Reconectar). Inside a transaction of
// the module the connection is left open, so the transaction is not lost, and Reconectar raises.
void Reconectar(TnDMConexao& DM) {
    if (DM.TransactionCount() == 0) {
        DM.nSQLConnection->SetConnected(false);
    }
    DM.Reconectar(0);
}

[[noreturn]] void Finalizar() {
    rtl::Halt(0);
}

const QString TextoServidor = QStringLiteral(
    "Este problema pode estar ocorrendo por problemas na conexão\r"
    "desta estação com a rede, ou por problemas de configuração ou firewals.");

QString ServidorInacessivel(const QString& Servidor) {
    return QStringLiteral("O servidor ") + Servidor +
           QStringLiteral(" não pode ser acessado.\r") + TextoServidor;
}

// Rules 23 and 33: the server's own text follows the explanation, then the reconnect.
void ConexaoPerdida(const TContexto& C, const QString& Servidor) {
    Erro(ServidorInacessivel(Servidor) + QStringLiteral("\rRestabelecendo conexão agora...\r\n\r\n") + C.Msg);
    Reconectar(C.DM);
}

void FalhaConexao(const TContexto& C) {
    Erro(QStringLiteral("Falha inesperada na conexão com o servidor, restabelecendo conexão agora..."));
    Reconectar(C.DM);
}

void Manutencao(const TContexto& C) {
    Erro(QStringLiteral(
        " Servidor em manutenção ou provável\r problema de conexão com a rede.\r Tente novamente "
        "em alguns instantes ou\r entre em contato com sua equipe técnica,\r O programa será "
        "fechado."));
    Reconectar(C.DM);
}

struct TRegra {
    // Any of these texts occurring in the message selects the rule.
    std::uint64_t Textos = 0;
    // When not 0, one of these must occur too.
    std::uint64_t Tambem = 0;
    void (*Reacao)(const TContexto& C) = nullptr;
};

struct TRegras {
    TBuscaTextos Busca;
    std::vector<TRegra> Lista;
    // "Unable to complete network request to host", which rule 22 reads too.
    std::uint64_t Rede = 0;
};

// The rules in order; the first that matches wins. The platform's own Portuguese forms of the
// date, time, float, required-field and key-violation messages sit beside the English ones.
const TRegras& Regras() {
    static const TRegras Todas = [] {
        TRegras T;
        auto Bits = [&T](std::initializer_list<const char16_t*> Textos) {
            std::uint64_t B = 0;
            for (const char16_t* Texto : Textos) {
                B |= std::uint64_t(1) << T.Busca.Adicionar(Texto);
            }
            return B;
        };
        auto Regra = [&T, &Bits](std::initializer_list<const char16_t*> Textos,
                                 void (*Reacao)(const TContexto&),
                                 std::initializer_list<const char16_t*> Tambem = {}) {
            T.Lista.push_back({Bits(Textos), Bits(Tambem), Reacao});
        };
        // 1
        Regra({u"is not a valid date", u"não é uma data válida", u"não é uma data e hora válida"},
              [](const TContexto&) { Erro(QStringLiteral("Data inválida, proceda a correção.")); });
        // 2
        Regra({u"must have a value", u"deve ter um valor"}, [](const TContexto& C) {
            Erro(QStringLiteral("É obrigatório o preenchimento do campo ") + EntreAspas(C.Msg, u'\'') + u'.');
        });
        // 3
        Regra({u"key violation", u"Violação de chave"}, [](const TContexto& C) {
            Erro(QStringLiteral("Houve violação de Chave.  Registro já incluido.\r\n\r\n") + C.Msg);
        });
        // 4
        Regra({u"Input value"}, [](const TContexto& C) {
            Erro(QStringLiteral("Campo preenchido com valor não válido. Proceda a correção.\r\n\r\n") +
                 C.Msg);
        });
        // 5
        Regra({u"is not a valid time", u"não é uma hora válida"}, [](const TContexto& C) {
            Erro(QStringLiteral("Hora inválida, proceda a correção.\r\n\r\n") + C.Msg);
        });
        // 6
        Regra({u"Erro ApplyUpdates"}, [](const TContexto& C) {
            Erro(QStringLiteral("Não foi possível salvar a modificação no banco de dados.\r\n\r\n") + C.Msg);
        });
        // 7
        Regra({u"is not a valid float", u"não é um valor de ponto flutuante válido"}, [](const TContexto& C) {
            Erro(QStringLiteral("O valor  ") + EntreAspas(C.Msg, u'\'') + QStringLiteral(" não é válido."));
        });
        // 8
        Regra({u"field value required"}, [](const TContexto& C) {
            Erro(QStringLiteral("Campo ") + ColunaDaMensagem(C) + QStringLiteral(" deve ser preenchido."));
        });
        // 9
        Regra({u"ATTEMPT TO STORE DUPLICATE VALUE"},
              [](const TContexto&) { Erro(QStringLiteral("Não é permitido valor duplicado. ")); });
        // 10
        Regra({u"FOREIGN KEY"}, [](const TContexto& C) {
            Erro(QStringLiteral("Operação não permitida, registro vinculado em outra tabela.\r\n\r\n") +
                 C.Msg);
        });
        // 11
        Regra({u"Provider not exported:"}, [](const TContexto& C) {
            Erro(C.Msg + QStringLiteral("\rVersão do servidor de aplicação incompatível com a Aplicação"));
        });
        // 12
        Regra({u"Column unknown"}, [](const TContexto& C) {
            Erro(C.Msg + QStringLiteral("\rVersão do banco de dados incompatível com a Aplicação"));
        });
        // 13
        Regra({u"request synchronization error"}, [](const TContexto& C) {
            Erro(C.Msg + QStringLiteral("\rProblema na base de dados, provável tipo de dados incorreto."));
        });
        // 14
        Regra({u"VIOLATION OF PRIMARY OR UNIQUE KEY CONSTRAINT"},
              [](const TContexto& C) { Erro(QStringLiteral("Registro Duplicado\r\n") + C.Msg); });
        // 15, 16
        Regra({u"SQLCONNECTION PROPERTY REQUIRED FOR THIS OPERATION"},
              [](const TContexto& C) { Reconectar(C.DM); });
        Regra({u"INVALID VARIANT OPERATION"}, [](const TContexto& C) { Reconectar(C.DM); });
        // 17
        Regra({u"MUST APPLY UPDATES BEFORE REFRESHING DATA"}, [](const TContexto&) {
            Erro(QStringLiteral("É necessário aplicar as alterações antes de atualizar os dados"));
        });
        // 18
        Regra({u"FALHA CATASTRóFICA", u"FALHA CATASTROFICA"}, [](const TContexto& C) {
            Erro(QStringLiteral("Falha na conexão com o servidor, restabelecendo conexão agora..."));
            Reconectar(C.DM);
        });
        // 19 - 21
        Regra({u"FALHA INESPERADA"}, FalhaConexao);
        Regra({u"CATASTROPHIC FAILURE"}, FalhaConexao);
        Regra({u"PARENTCONNECTION IS NOT ASSIGNED"}, FalhaConexao);
        // 22
        Regra({u"dbExpress Error: [0x0015]: Connection failed"}, [](const TContexto& C) {
            if ((C.Achados & Regras().Rede) == 0) {
                nDialogosDados::MostrarExcecao(C.E);
                return;
            }
            const bool Acessivel = C.DM.BancoAcessivel();
            QString Texto = ServidorInacessivel(EntreAspas(C.Msg, u'"'));
            if (!Acessivel) {
                Texto += QStringLiteral("\rEsta Aplicação será finalizada. Contate o suporte mais próximo.");
            }
            Erro(Texto);
            if (!Acessivel) {
                Finalizar();
            }
        });
        // 23
        Regra({u"Unable to complete network request to host"},
              [](const TContexto& C) {
                  ConexaoPerdida(C, EntreAspas(C.Msg, u'"'));
              },
              {u"Error reading data from the connection", u"Error writing data to the connection"});
        T.Rede = T.Lista.back().Textos;
        // 24
        Regra({u"missing database"}, [](const TContexto&) {
            Erro(QStringLiteral(
                " Banco de Dados não encontrado.\r Tente novamente em alguns instantes ou\r entre em "
                "contato com sua equipe técnica,\r provável problema de conexão com a rede.\r O "
                "programa será fechado."));
            Finalizar();
        });
        // 25 - 29
        Regra({u"ERROR READING FROM SOCKET"}, Manutencao);
        Regra({u"WINDOWS SOCKET ERROR:"}, Manutencao);
        Regra({u"NENHUMA CONEXãO PôDE SER FEITA PORQUE A MáQUINA DE DESTINO AS RECUSOU ATIVAMENTE (10061), "
               u"ON API "
               u"'CONNECT'"},
              Manutencao);
        Regra({u"DESTINO AS RECUSOU ATIVAMENTE"}, Manutencao);
        Regra({u"(10061)"}, Manutencao);
        // 30
        Regra({u"COULD NOT PARSE SQL TIMESTAMP STRING"},
              [](const TContexto&) { Erro(QStringLiteral("Data Inválida\rProceda a Correção")); });
        // 31
        Regra({u"THE RPC SERVER IS UNAVAILABLE"}, [](const TContexto& C) {
            // The cursor is already the default (TratarExcecao).
            Erro(QStringLiteral("Reestabelecendo conexao com o Servidor"));
            Reconectar(C.DM);
        });
        // 32
        Regra({u"OUT OF MEMORY", u"Insufficient memory for this operation"}, [](const TContexto& C) {
            const QString Texto = QStringLiteral(
                "O sistema não possui memória suficiente para executar a operação solicitada.\rSelecione um "
                "período menor ou utilize parâmetros mais restritivos.\r");
            if (nUtil::EhUsoInterno()) {
                Erro(Texto + QStringLiteral("\rMensagem Original: \r") + C.Msg);
            } else {
                nDialogosDados::MostrarOkSemTransacao(Texto, mtWarning);
            }
        });
        // 33: a session lost while in use, as the PostgreSQL client and the Firebird client
        // (without the network-request line of rule 23) report it.
        Regra({u"server closed the connection unexpectedly", u"no connection to the server",
               u"could not receive data from server", u"could not send data to server",
               u"terminating connection due to", u"Error reading data from the connection",
               u"Error writing data to the connection", u"connection shutdown", u"connection lost to database"},
              [](const TContexto& C) {
                  ConexaoPerdida(C, C.DM.nSQLConnection->Params()->Values(QStringLiteral("Server")));
              });
        T.Busca.Montar();
        return T;
    }();
    return Todas;
}

QString NomeClasse(const std::exception& E) {
    const auto* P = dynamic_cast<const Exception*>(&E);
    return P != nullptr ? QString::fromLatin1(P->ClassName()) : QString();
}

}  // namespace

void TnDMConexao::TratarExcecao(TObject* /*Sender*/, const std::exception& E) {
    const QString Classe = NomeClasse(E);
    const bool Notificar = Classe.compare(QStringLiteral("EnField"), Qt::CaseInsensitive) != 0 &&
                           Classe.compare(QStringLiteral("EnParam"), Qt::CaseInsensitive) != 0 &&
                           nUtil::GanchoNotificarEvento.Atribuido();
    const bool Logar = nUtil::EhLogar();
    if (Notificar || Logar) {
        const QString Descricao = nUtilException::DescreverUltimaExcecao();
        if (Notificar) {
            nUtil::NotificarEvento(nDMConexao_U::GanchoRemetenteExcecao(), true, 1, Descricao,
                                   nUtil::teClientDataSet, 0);
        }
        if (Logar) {
            nUtil::Logar(this, Descricao);
        }
    }

    // The dialogs below, and the screen after them, show the default cursor, also when the
    // failing work had set the hourglass.
    nDMConexao_U::GanchoCursorPadrao();
    const QString Msg = rtl::ExceptionMessage(E);
    const TRegras& Todas = Regras();
    const TContexto Contexto{*this, E, Msg, Todas.Busca.Buscar(Msg)};
    bool Tratada = false;
    for (const TRegra& Regra : Todas.Lista) {
        if ((Regra.Textos & Contexto.Achados) != 0 &&
            (Regra.Tambem == 0 || (Regra.Tambem & Contexto.Achados) != 0)) {
            Regra.Reacao(Contexto);
            Tratada = true;
            break;
        }
    }
    if (!Tratada) {
        nDialogosDados::MostrarExcecao(E);
    }
    nUtil::RegistrarUltimaMensagem(QString());
}

bool TnDMConexao::BancoAcessivel() {
    try {
        LerValorCampo(QStringLiteral("VERSAO"), QStringLiteral("*"), QString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
