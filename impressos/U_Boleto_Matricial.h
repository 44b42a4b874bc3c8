#pragma once
// Boletos on pre-printed stationery in a dot-matrix printer: one boleto a
// page from the host's boleto dataset, numbered in the bank's sequence from
// the first row's numero_primeiro_boleto. Each layout is a table of fields;
// the frame walks the rows, prints the fields, and once the user accepted
// the printer set-up marks every title printed with its boleto number.

#include "platform/textprint/RDprint.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TDataSet;

// The row being printed, as the fields read it.
struct TBoletoAtual {
    TDataSet& dados;
    double numero;        // the boleto's number
    QString observacao;   // the observation block, where the layout has one

    // A column's display text (dates "dd/mm/yyyy").
    QString Texto(const char* coluna) const;
    double Valor(const char* coluna) const;
};

struct TCampoBoleto {
    int linha;
    int coluna;
    // The text's last character falls in the column instead of its first.
    bool terminaNaColuna;
    TFontes fontes;  // none: the default font
    // Nothing: the field is not printed for this row.
    std::function<std::optional<QString>(const TBoletoAtual&)> conteudo;
};

struct TPaginaBoleto {
    TTamanhoFonte fontePadrao;
    int colunas, linhas;
    std::optional<TLinhasPorPolegada> lpp;  // none: as the host set it
};

struct TLeiauteBoleto {
    std::optional<TPaginaBoleto> pagina;  // none: every setting as the host set it
    bool comObservacao = false;           // the title's invoice numbers from its observations
    std::vector<TCampoBoleto> campos;
};

void ImprimeBoletos(TDataSet& dados, TRDprint& impressora, const TLeiauteBoleto& leiaute);

// Formats of the layouts: thousands and two decimals, thousands and no
// decimals, and the currency.
QString Numero2(double valor);
QString Numero0(double valor);
QString Moeda(double valor);

// The customer's lines the layouts share.
QString EnderecoBairro(const TBoletoAtual& b);   // ENDERECO - BAIRRO
QString CepCidade(const TBoletoAtual& b);        // CEP - CIDADE
QString CepCidadeUf(const TBoletoAtual& b);      // CEP - CIDADE - UF
QString RazaoSocialCnpj(const TBoletoAtual& b);  // RAZAO_SOCIAL - CNPJ_CLIENTE

// The observation block's two printed lines: characters 1 to 55, and up to
// 111 from the 56th.
QString ObservacaoLinha1(const TBoletoAtual& b);
QString ObservacaoLinha2(const TBoletoAtual& b);
