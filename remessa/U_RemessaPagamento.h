#pragma once
// The run every remittance generator makes around its own records: check
// the batch and log its problems, report and cancel when there are any,
// name and write the file, check it, and mark the batch as sent. A
// generator hands the run what is its own.

#include "host/U_Enviar_Pagamento_Banco.h"

#include <QString>
#include <functional>

class TQuery;

// What a generator's callbacks work on.
class TGeracaoRemessa {
public:
    TGeracaoRemessa(TF_Enviar_Pagamento_Banco& envio, TF_Enviar_Pagamento_Banco_Senha& senha)
        : Envio(envio), Senha(senha) {}
    TF_Enviar_Pagamento_Banco& Envio;
    TF_Enviar_Pagamento_Banco_Senha& Senha;
    TQuery& Arquivo() const { return *Envio.Q_Arquivo; }
    // A problem of the current item of Q_Arquivo.
    void Registra(const QString& mensagem) const;
};

// How an exception while the file is written ends the run.
enum class TErroNaEscrita {
    Propaga,         // at once: no check, no update
    ValidaEPropaga,  // the file is checked and, when sound, the batch marked; then the error goes on
    Descarta,        // the error is dropped; the partial file is checked as any other
};

struct TGeradorRemessa {
    QString Programa;  // the program number of the statements' comments
    bool VerificaCpfCnpj = false;
    bool CpfCnpjPorTitulo = true;  // the option read for each title, or once
    QString MensagemModalidade;
    bool ModalidadeEmTransferencias = true;
    // Also no parameter row, or a directory blank after trimming, counts as missing.
    bool DiretorioEstrito = true;
    QString Extensao = QStringLiteral(".REM");
    TErroNaEscrita ErroNaEscrita = TErroNaEscrita::Descarta;
    std::function<void(TGeracaoRemessa&)> VerificaItem;  // the generator's own checks of the current item
    // When Q_Arquivo has no row: true ends the run without a file.
    std::function<bool(TGeracaoRemessa&)> SemItens;
    std::function<void(TGeracaoRemessa&)> Escreve;  // the records, through ArqRemessa
};

void ExecutaRemessa(const TGeradorRemessa& Gerador, TF_Enviar_Pagamento_Banco& Envio,
                    TF_Enviar_Pagamento_Banco_Senha& Senha);
