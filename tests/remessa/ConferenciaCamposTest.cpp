// What the bank must refuse never leaves as sent: each bad value, fed to
// one of the eleven remittance exports, is found by the check of the items
// or as its record is built, logged with the item (or the batch, or the
// company), and with the field and its columns when it is the field's; no
// file is left and the batch stays unmarked.

#include "support/Exportacoes.h"
#include "support/RemessaTest.h"

#include <stdexcept>

namespace {

// A mutation of the demo batch (its items are numbered batch × 100 + item)
// and the row it logs ("title|message"; a part of the message, or all of
// it). %1 is the batch.
struct TValorRecusado {
    const char* caso;
    int pagamento;
    const char* sql;
    const char* log;
};

const TValorRecusado Casos[] = {
    // Check digits.
    {"DigitoDoCodigoDeBarras", 2,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BARRA_BOLETO = '34190166600001234561091234567812345678901230'"
     " WHERE ID_TITULO_PAGAR_MODALIDADE = 204",
     "204|Linha 28, colunas 18-61, campo CODIGO_BARRA_BOLETO: o dígito verificador do código de barras"
     " \"34190166600001234561091234567812345678901230\" deveria ser 3 (item D204)"},
    {"DigitoDaContaDeConsumo", 12,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BARRA_BOLETO = '83680000003124700481000123456789012345678901'"
     " WHERE ID_TITULO_PAGAR_MODALIDADE = 1209",
     "campo CODIGO_BARRA_BOLETO: o dígito verificador do código de barras \"83680000003124700481000123456789012345678901\""
     " deveria ser 9 (item D1209)"},
    {"DigitoDoCampoDaLinhaDigitavel", 10,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET LINHA_DIGITAVEL_BOLETO = '34191091243456781234156789012301316660000123456'"
     " WHERE ID_TITULO_PAGAR_MODALIDADE = 1004",
     "1004|Linha 4, colunas 449-498, campo LINHA_DIGITAVEL_BOLETO: a linha digitável"
     " \"34191091243456781234156789012301316660000123456\": o dígito do campo 1 deveria ser 3 (item D1004)"},
    // Dates.
    {"PagamentoNoPassado", 1, "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET DATA_PAGAMENTO = 46370 WHERE SEQUENCIAL_PAGAMENTO = %1",
     "0|Pagamento, campo DATA_PAGAMENTO: a data de pagamento 14/12/2026 já passou: informe uma data de hoje em diante e envie o"
     " arquivo novamente!"},
    {"AnoDeQuatroDigitosEmDois", 8,
     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = 32874, DATA_VENCIMENTO_INICIAL = 32874 WHERE SEQUENCIAL_TITULO_PAGAR = 802",
     "o ano 1990 não cabe em dois dígitos: só vão ao banco os anos de 2000 a 2099 (item D802)"},
    {"VencimentoNulo", 12,
     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 1201",
     "campo DATA_VENCIMENTO_SEM_FORMATO: a data \"30121899\" não é uma data válida (item D1201)"},
    // The company's and the payee's documents.
    {"CnpjDaConta", 6, "UPDATE TORVA_FIN.CONTA_CORRENTE SET CNPJ_EMPRESA = '12345678000199' WHERE SEQUENCIAL_CONTA_CORRENTE = %1",
     "0|Conta corrente, campo CNPJ_EMPRESA: o CNPJ \"12345678000199\" da empresa está inválido: corrija o cadastro da conta"
     " corrente e envie o arquivo novamente!"},
    {"CnpjDaContaEmZeros", 3, "UPDATE TORVA_FIN.CONTA_CORRENTE SET CNPJ_EMPRESA = '00.000.000/0000-00' WHERE SEQUENCIAL_CONTA_CORRENTE = %1",
     "0|Conta corrente, campo CNPJ_EMPRESA: o CNPJ \"00.000.000/0000-00\" da empresa está inválido: corrija o cadastro da"
     " conta corrente e envie o arquivo novamente!"},
    {"CnpjDaEmpresaVazio", 9, "UPDATE TORVA_FIS.EMPRESA SET CGC = NULL",
     "0|Empresa, campo CGC: o CNPJ \"\" da empresa está inválido: corrija o cadastro da empresa e envie o arquivo novamente!"},
    {"LetrasNoCnpjDaEmpresa", 8, "UPDATE TORVA_FIS.EMPRESA SET CGC = '12A45678B00195'",
     "0|Empresa, campo CGC: o CNPJ \"12A45678B00195\" da empresa está inválido: corrija o cadastro da empresa e envie o"
     " arquivo novamente!"},
    {"DocumentoDoFavorecidoVazio", 7, "UPDATE TORVA_MAT.FORNECEDOR SET CGC = NULL WHERE CODIGO_FORNECEDOR = 10",
     "campo CNPJ_FAVORECIDO: o CPF/CNPJ \"00000000000000\" é só de zeros, ou não foi informado: informe o documento no"
     " cadastro (item D701)"},
    {"DocumentoDoFornecedorVazio", 5, "UPDATE TORVA_MAT.FORNECEDOR SET CGC = NULL WHERE CODIGO_FORNECEDOR = 10",
     "campo CNPJ_FAVORECIDO: o CPF/CNPJ \"00000000000000\" é só de zeros, ou não foi informado: informe o documento no"
     " cadastro (item D501)"},
    {"DocumentoDoFavorecidoEmZeros", 2,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CNPJ_FAVORECIDO = '00.000.000/0000-00' WHERE ID_TITULO_PAGAR_MODALIDADE = 201",
     "campo CNPJ_FAVORECIDO: o CPF/CNPJ \"00000000000000\" é só de zeros, ou não foi informado: informe o documento no"
     " cadastro (item D201)"},
    // The payee's kind of person, and the document of that kind.
    {"TipoDePessoaNulo", 3,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET TIPO_PESSOA_FAVORECIDO = NULL WHERE ID_TITULO_PAGAR_MODALIDADE BETWEEN 301 AND 399",
     "campo TIPO_PESSOA_FAVORECIDO: o tipo de pessoa \"\" não é F (pessoa física) nem J (pessoa jurídica): corrija o cadastro"
     " do favorecido (item D3"},
    {"TipoDePessoaNulo", 6,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET TIPO_PESSOA_FAVORECIDO = NULL WHERE ID_TITULO_PAGAR_MODALIDADE BETWEEN 601 AND 699",
     "campo TIPO_PESSOA_FAVORECIDO: o tipo de pessoa \"\" não é F (pessoa física) nem J (pessoa jurídica)"},
    {"TipoDePessoaNulo", 2,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET TIPO_PESSOA_FAVORECIDO = NULL WHERE ID_TITULO_PAGAR_MODALIDADE BETWEEN 201 AND 299",
     "campo TIPO_PESSOA_FAVORECIDO: o tipo de pessoa \"\" não é F (pessoa física) nem J (pessoa jurídica)"},
    {"TipoDePessoaNulo", 11,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET TIPO_PESSOA_FAVORECIDO = NULL WHERE ID_TITULO_PAGAR_MODALIDADE BETWEEN 1101 AND 1199",
     "campo TIPO_PESSOA_FAVORECIDO: o tipo de pessoa \"\" não é F (pessoa física) nem J (pessoa jurídica)"},
    {"TipoDePessoaDesconhecido", 8,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET TIPO_PESSOA_FAVORECIDO = 'X' WHERE ID_TITULO_PAGAR_MODALIDADE BETWEEN 801 AND 899",
     "campo TIPO_PESSOA_FAVORECIDO: o tipo de pessoa \"X\" não é F (pessoa física) nem J (pessoa jurídica)"},
    {"CpfComoEmpresa", 2,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET TIPO_PESSOA_FAVORECIDO = 'J', CNPJ_FAVORECIDO = '529.982.247-25'"
     " WHERE ID_TITULO_PAGAR_MODALIDADE = 201",
     "campo CNPJ_FAVORECIDO: o CPF/CNPJ \"529.982.247-25\" não é um CNPJ válido, de 14 caracteres, como o arquivo o escreve para"
     " a pessoa jurídica (item D201)"},
    {"CnpjComoPessoa", 12,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET TIPO_PESSOA_FAVORECIDO = 'F', CNPJ_FAVORECIDO = '11.222.333/0001-81'"
     " WHERE ID_TITULO_PAGAR_MODALIDADE = 1202",
     "campo CNPJ_FAVORECIDO: o CPF/CNPJ \"11.222.333/0001-81\" não é um CPF válido, de 11 dígitos, como o arquivo o escreve"
     " para a pessoa física (item D1202)"},
    // Letters and blanks in fields of digits.
    {"LetrasNoCampoLivre", 7,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CAMPO_LIVRE = '10912345678123456789ABCDE' WHERE ID_TITULO_PAGAR_MODALIDADE = 704",
     "campo CAMPO_LIVRE: o campo numérico traz \"10912345678123456789ABCDE\" (item D704)"},
    {"LetraNaConta", 12,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '12A45' WHERE ID_TITULO_PAGAR_MODALIDADE = 1201",
     "colunas 30-41, campo CONTA_CORRENTE: o campo numérico traz \"000000012A45\" (item D1201)"},
    // A transfer's payee without the bank, agency or account its records write, or with letters in its account.
    {"TransferenciaSemBanco", 1,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, CODIGO_AGENCIA_FORNECEDOR = NULL,"
     " DIGITO_AGENCIA_FORNECEDOR = NULL, CONTA_CORRENTE = NULL, DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 102",
     "102|Código banco fornecedor incorreto!"},
    {"TransferenciaSemAgencia", 1,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 102",
     "102|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"},
    {"LetrasNaConta", 1,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '00543X1' WHERE ID_TITULO_PAGAR_MODALIDADE = 102",
     "campo CONTA_CORRENTE: o campo numérico traz \"0000000543X1\" (item D102)"},
    {"TransferenciaSemBanco", 2,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, CODIGO_AGENCIA_FORNECEDOR = NULL,"
     " DIGITO_AGENCIA_FORNECEDOR = NULL, CONTA_CORRENTE = NULL, DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 202",
     "202|Código banco fornecedor incorreto!"},
    {"TransferenciaSemAgencia", 2,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 202",
     "202|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"},
    {"LetrasNaConta", 2,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '00543X1' WHERE ID_TITULO_PAGAR_MODALIDADE = 202",
     "campo CONTA_CORRENTE: o campo numérico traz \"0000000543X1\" (item D202)"},
    {"TransferenciaSemBanco", 3,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, CODIGO_AGENCIA_FORNECEDOR = NULL,"
     " DIGITO_AGENCIA_FORNECEDOR = NULL, CONTA_CORRENTE = NULL, DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 302",
     "302|Código banco fornecedor incorreto!"},
    {"TransferenciaSemAgencia", 3,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 302",
     "302|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"},
    {"LetrasNaConta", 3,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '00543X1' WHERE ID_TITULO_PAGAR_MODALIDADE = 302",
     "campo CONTA_CORRENTE: o campo numérico traz \"0000000543X1\" (item D302)"},
    {"TransferenciaSemBanco", 4,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, CODIGO_AGENCIA_FORNECEDOR = NULL,"
     " DIGITO_AGENCIA_FORNECEDOR = NULL, CONTA_CORRENTE = NULL, DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 402",
     "402|Código banco fornecedor incorreto!"},
    {"TransferenciaSemAgencia", 4,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 402",
     "402|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"},
    {"LetrasNaConta", 4,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '00543X1' WHERE ID_TITULO_PAGAR_MODALIDADE = 402",
     "campo CONTA_CORRENTE: o campo numérico traz \"00000000543X1\" (item D402)"},
    {"TransferenciaSemBanco", 5,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, CODIGO_AGENCIA_FORNECEDOR = NULL,"
     " DIGITO_AGENCIA_FORNECEDOR = NULL, CONTA_CORRENTE = NULL, DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 502",
     "502|Código banco fornecedor incorreto!"},
    {"TransferenciaSemAgencia", 5,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 502",
     "502|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"},
    {"LetrasNaConta", 5,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '00543X1' WHERE ID_TITULO_PAGAR_MODALIDADE = 502",
     "campo CONTA_CORRENTE: o campo numérico traz \"0000000543X1\" (item D502)"},
    {"TransferenciaSemBanco", 6,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, CODIGO_AGENCIA_FORNECEDOR = NULL,"
     " DIGITO_AGENCIA_FORNECEDOR = NULL, CONTA_CORRENTE = NULL, DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 602",
     "602|Código banco fornecedor incorreto!"},
    {"TransferenciaSemAgencia", 6,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 602",
     "602|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"},
    {"LetrasNaConta", 6,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '00543X1' WHERE ID_TITULO_PAGAR_MODALIDADE = 602",
     "campo CONTA_CORRENTE: o campo numérico traz \"0000000543X1\" (item D602)"},
    {"TransferenciaSemBanco", 7,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, CODIGO_AGENCIA_FORNECEDOR = NULL,"
     " DIGITO_AGENCIA_FORNECEDOR = NULL, CONTA_CORRENTE = NULL, DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 702",
     "702|Código banco fornecedor incorreto!"},
    {"TransferenciaSemAgencia", 7,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 702",
     "702|Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!"},
    {"LetrasNaConta", 7,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '00543X1' WHERE ID_TITULO_PAGAR_MODALIDADE = 702",
     "campo CONTA_CORRENTE_HSBC: o campo numérico traz \"0000000543X1\" (item D702)"},
    {"TransferenciaSemBanco", 8,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, CODIGO_AGENCIA_FORNECEDOR = NULL,"
     " DIGITO_AGENCIA_FORNECEDOR = NULL, CONTA_CORRENTE = NULL, DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 803",
     "803|Código banco fornecedor incorreto!"},
    {"TransferenciaSemAgencia", 8,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 803",
     "803|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"},
    {"LetrasNaConta", 8,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '00543X1' WHERE ID_TITULO_PAGAR_MODALIDADE = 803",
     "campo CONTA_CORRENTE: o campo numérico traz \"00000543X1\" (item D803)"},
    {"TransferenciaSemBanco", 9,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, CODIGO_AGENCIA_FORNECEDOR = NULL,"
     " DIGITO_AGENCIA_FORNECEDOR = NULL, CONTA_CORRENTE = NULL, DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 902",
     "902|Código banco fornecedor incorreto!"},
    {"TransferenciaSemAgencia", 9,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 902",
     "902|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"},
    {"LetrasNaConta", 9,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '00543X1' WHERE ID_TITULO_PAGAR_MODALIDADE = 902",
     "campo CONTA_CORRENTE: o campo numérico traz \"00000543X1\" (item D902)"},
    {"TransferenciaSemBanco", 10,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, CODIGO_AGENCIA_FORNECEDOR = NULL,"
     " DIGITO_AGENCIA_FORNECEDOR = NULL, CONTA_CORRENTE = NULL, DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 1002",
     "1002|Código banco fornecedor incorreto!"},
    {"TransferenciaSemAgencia", 10,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 1002",
     "1002|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"},
    {"LetrasNaConta", 10,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '00543X1' WHERE ID_TITULO_PAGAR_MODALIDADE = 1002",
     "campo CONTA_CORRENTE: o campo numérico traz \"0000000000543X1\" (item D1002)"},
    {"TransferenciaSemBanco", 12,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, CODIGO_AGENCIA_FORNECEDOR = NULL,"
     " DIGITO_AGENCIA_FORNECEDOR = NULL, CONTA_CORRENTE = NULL, DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 1202",
     "1202|Código banco fornecedor incorreto!"},
    {"TransferenciaSemAgencia", 12,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 1202",
     "1202|Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!"},
    {"TransferenciaSemBanco", 11,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, CODIGO_AGENCIA_FORNECEDOR = NULL,"
     " DIGITO_AGENCIA_FORNECEDOR = NULL, CONTA_CORRENTE = NULL, DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 1102",
     "1102|Código banco fornecedor incorreto!"},
    {"TransferenciaSemAgencia", 11,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 1102",
     "1102|Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!"},
    {"LetrasNaConta", 11,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '00543X1' WHERE ID_TITULO_PAGAR_MODALIDADE = 1102",
     "campo CONTA_CORRENTE: o campo numérico traz \"0000000543X1\" (item D1102)"},
    {"LetraNoDigitoDuplo", 8,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET DIGITO_CONTA_CORRENTE = 'A5' WHERE ID_TITULO_PAGAR_MODALIDADE = 801",
     "campo CONTA_CORRENTE: o campo numérico traz \"000012345A\" (item D801)"},
    {"TransferenciaSemConta", 1,
     "UPDATE TORVA_FIN.CONTA_CORRENTE SET NUMERO_CONTA = NULL WHERE SEQUENCIAL_CONTA_CORRENTE = 101",
     "0|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"},
    {"TransferenciaSemConta", 9,
     "UPDATE TORVA_FIN.CONTA_CORRENTE SET NUMERO_CONTA = NULL WHERE SEQUENCIAL_CONTA_CORRENTE = 109",
     "0|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"},
    // A due date the layout writes, missing.
    {"VencimentoNulo", 1,
     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 102",
     "a data \"30121899\" não é uma data válida (item D102)"},
    {"VencimentoNulo", 2,
     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 202",
     "a data \"30121899\" não é uma data válida (item D202)"},
    {"VencimentoNulo", 3,
     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 302",
     "a data \"30121899\" não é uma data válida (item D302)"},
    {"VencimentoNulo", 5,
     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 504",
     "a data \"30121899\" não é uma data válida (item D504)"},
    {"VencimentoNulo", 6,
     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 602",
     "a data \"30121899\" não é uma data válida (item D602)"},
    {"VencimentoNulo", 7,
     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 702",
     "a data \"30121899\" não é uma data válida (item D702)"},
    {"VencimentoNulo", 8,
     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 804",
     "o ano 1899 não cabe em dois dígitos: só vão ao banco os anos de 2000 a 2099 (item D804)"},
    {"VencimentoNulo", 9,
     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 902",
     "o ano 1899 não cabe em dois dígitos: só vão ao banco os anos de 2000 a 2099 (item D902)"},
    {"VencimentoNulo", 11,
     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 1102",
     "a data \"30121899\" não é uma data válida (item D1102)"},

    {"CodigoDeBarrasNulo", 9,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BARRA_BOLETO = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 904",
     "campo CODIGO_BARRA_BOLETO: o código de barras está vazio (item D904)"},
    {"TipoDeContaEmLetras", 4,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET TIPO_CONTA = 'CC' WHERE ID_TITULO_PAGAR_MODALIDADE = 402",
     "402|Linha 3, colunas 383-384, campo TIPO_CONTA_TITULO_PAGAR: o campo numérico traz \"CC\" (item D402)"},
    // Whole numbers, and values longer than their fields.
    {"NumeroDoItemEmNotacao", 12,
     "UPDATE TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SET SEQUENCIAL_ITEM_PAGAMENTO = 123456789012345678901"
     " WHERE SEQUENCIAL_ITEM_PAGAMENTO = 1201",
     "campo TIPO e SEQUENCIAL_ITEM_PAGAMENTO: o valor \"D123456789012345683968\" tem 22 caracteres e o campo, 20"
     " (item D123456789012345683968)"},
    {"NumeroDoItemEmNotacao", 9,
     "UPDATE TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SET SEQUENCIAL_ITEM_PAGAMENTO = 12345678901234567890123456"
     " WHERE SEQUENCIAL_ITEM_PAGAMENTO = 901",
     "tem 27 caracteres e o campo, 25"},
    {"NumeroDoPagamentoEmNotacao", 3,
     "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET NUMERO_PAGAMENTO = 1.2e20 WHERE SEQUENCIAL_PAGAMENTO = %1",
     "0|Linha 1, colunas 158-163, campo NUMERO_PAGAMENTO: o valor \"120000000000000000000\" tem 21 caracteres e o campo, 6"},
    {"ConvenioDe21", 11,
     "UPDATE TORVA_FIN.CONTA_CORRENTE SET CODIGO_CONVENIO_PAGFOR = '000000000000000778899' WHERE SEQUENCIAL_CONTA_CORRENTE = %1",
     "0|Linha 1, colunas 33-52, campo CODIGO_CONVENIO_PAGAMENTO: o valor \"000000000000000778899\" tem 21 caracteres e o campo, 20"},
    {"AgenciaDeSeteDigitos", 12,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = 1234567 WHERE ID_TITULO_PAGAR_MODALIDADE = 1202",
     "colunas 24-28, campo CODIGO_AGENCIA_FORNECEDOR: o valor \"1234567\" tem 7 caracteres e o campo, 5 (item D1202)"},
    {"ValorDeTrezeDigitos", 4,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_PAGAR = 10000000000000 WHERE ID_TITULO_PAGAR_MODALIDADE = 401",
     "campo VALOR_BRUTO: o valor \"1000000000000000\" tem 16 caracteres e o campo, 15 (item D401)"},
    // Bytes a bank does not read.
    {"Tabulacao", 12,
     "UPDATE TORVA_FIN.CONTA_CORRENTE SET CODIGO_CONVENIO_PAGFOR = 'AB' || char(9) || 'CD' WHERE SEQUENCIAL_CONTA_CORRENTE = %1",
     "0|Linha 1, colunas 33-52, campo CODIGO_CONVENIO_PAGAMENTO: o valor \"AB\tCD               \" traz caractere de"
     " controle (código 9)"},
    {"ForaDoAscii", 3,
     "UPDATE TORVA_FIN.CONTA_CORRENTE SET CODIGO_CONVENIO_PAGFOR = 'AB' || char(937) WHERE SEQUENCIAL_CONTA_CORRENTE = %1",
     "campo CODIGO_CONVENIO_PAGAMENTO: o valor \"ABΩ                 \" traz caractere fora do ASCII imprimível (código 937)"},
};

void PrintTo(const TValorRecusado& caso, std::ostream* os) { *os << DoLote(caso.pagamento).nome << "/" << caso.caso; }

class ValorRecusadoTest : public ::testing::WithParamInterface<TValorRecusado>, public RemessaTest {
protected:
    ValorRecusadoTest() : RemessaTest(DoLote(GetParam().pagamento).exporta, GetParam().pagamento) {}
};

TEST_P(ValorRecusadoTest, IsLoggedAndNoFileIsLeft) {
    const TValorRecusado& caso = GetParam();
    host->Exec(QString::fromUtf8(caso.sql).replace("%1", QString::number(caso.pagamento)));
    EXPECT_THROW(Gera(), EAbort);
    const QString esperado = QString::fromUtf8(caso.log);
    const QStringList log = Log();
    const bool inteiro = esperado.contains(u'|');
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString& linha) {
        return inteiro ? linha.startsWith(esperado) : linha.contains(esperado);
    })) << log.join(u'\n').toStdString();
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Envio do arquivo cancelado !"});
    EXPECT_EQ(Situacao(), "A|");
    EXPECT_TRUE(PastaVazia());
}

INSTANTIATE_TEST_SUITE_P(Valores, ValorRecusadoTest, ::testing::ValuesIn(Casos), [](const auto& info) {
    return DoLote(info.param.pagamento).nome + "_" + info.param.caso;
});

// A bank of the table of banks whose batches have no refused value above is
// checked by no row.
TEST(ValorRecusado, EveryBankOfTheTableHasItsOwnRows) {
    for (const TBank& banco : Banks)
        EXPECT_TRUE(std::any_of(std::begin(Casos), std::end(Casos), [&banco](const TValorRecusado& caso) {
            return std::any_of(banco.jobs.begin(), banco.jobs.end(), [&caso](const TDemoJob& job) { return job.batch == caso.pagamento; });
        })) << banco.remittanceExport << "'s batches have no refused value: add its own to Casos in tests/remessa/ConferenciaCamposTest.cpp";
}

// A title's due date that the layout zero-fills when it is missing, or
// does not write, does not keep the batch from the bank.
struct TVencimentoOpcional {
    int pagamento;
    int titulo;
    int linha;   // the title's line, from 1
    int coluna;  // where the date's zeros go, or 0
};

const TVencimentoOpcional VencimentosOpcionais[] = {{4, 402, 3, 166}, {10, 1002, 2, 0}};

void PrintTo(const TVencimentoOpcional& caso, std::ostream* os) { *os << DoLote(caso.pagamento).nome; }

class VencimentoOpcionalTest : public ::testing::WithParamInterface<TVencimentoOpcional>, public RemessaTest {
protected:
    VencimentoOpcionalTest() : RemessaTest(DoLote(GetParam().pagamento).exporta, GetParam().pagamento) {}
};

TEST_P(VencimentoOpcionalTest, GoesAsTheLayoutWritesIt) {
    const TVencimentoOpcional& caso = GetParam();
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = " +
               QString::number(caso.titulo));
    Gera();
    EXPECT_EQ(Situacao(), "E|PG151200");
    const QString linha = Linhas().value(caso.linha - 1);
    EXPECT_TRUE(linha.contains(QString::number(caso.titulo))) << linha.toStdString();
    if (caso.coluna) EXPECT_EQ(linha.mid(caso.coluna - 1, 8), "00000000");
}

INSTANTIATE_TEST_SUITE_P(Exportacoes, VencimentoOpcionalTest, ::testing::ValuesIn(VencimentosOpcionais),
                         [](const auto& info) { return DoLote(info.param.pagamento).nome; });

// A batch of no item is told so by every export, with nothing written.
class PagamentoSemItensTest : public ::testing::WithParamInterface<TExportacao>, public RemessaTest {
protected:
    PagamentoSemItensTest() : RemessaTest(GetParam().exporta, GetParam().pagamento) {}
};

TEST_P(PagamentoSemItensTest, EndsWithOneClearMessage) {
    const QString lote = QString::number(GetParam().pagamento);
    host->Exec("DELETE FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = " + lote);
    host->Exec("DELETE FROM TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA WHERE SEQUENCIAL_PAGAMENTO = " + lote);
    EXPECT_THROW(Gera(), EAbort);
    EXPECT_EQ(ui.Script().Messages(), QStringList{QStringLiteral("O pagamento não tem itens a enviar.")});
    EXPECT_EQ(Situacao(), "A|");
    EXPECT_TRUE(PastaVazia());
}

INSTANTIATE_TEST_SUITE_P(Exportacoes, PagamentoSemItensTest, ::testing::ValuesIn(Exportacoes),
                         [](const auto& info) { return info.param.nome; });

// Each batch the demo sends is written as it stands, nothing logged; a new
// bank's batch refused here misses a step of the demo's data.
class LoteDoDemoTest : public ::testing::WithParamInterface<TExportacao>, public RemessaTest {
protected:
    LoteDoDemoTest() : RemessaTest(GetParam().exporta, GetParam().pagamento) {}
};

TEST_P(LoteDoDemoTest, IsWrittenWithNothingLogged) {
    try {
        Gera();
    } catch (const EAbort&) {
    }
    const QString log = Log().join(u'\n');
    EXPECT_EQ(log.toStdString(), "") << (log.contains(QStringLiteral("_FAVORECIDO"))
                                      ? "the batch's items name no payee: add its bank's code to the list of codes that fills "
                                        "payees in hostsim/demo/pagamentos.sql"
                                      : "");
}

INSTANTIATE_TEST_SUITE_P(Exportacoes, LoteDoDemoTest, ::testing::ValuesIn(Aceitas()), [](const auto& info) { return info.param.nome; });

// Two users have the dispatch form open on one approved batch: the first
// sends it; the second form still shows it approved, and its send is
// refused with the file the batch went in.
class FormularioVelhoTest : public ::testing::WithParamInterface<TExportacao>, public RemessaTest {
protected:
    FormularioVelhoTest() : RemessaTest(GetParam().exporta, GetParam().pagamento) {}
    void Envia(THostEnvioPagamento& formularios) {
        TF_Enviar_Pagamento_Banco* envio = &formularios.Envio;
        TF_Enviar_Pagamento_Banco_Senha* senha = &formularios.Senha;
        GetParam().exporta(envio, senha);
    }
};

TEST_P(FormularioVelhoTest, SendsTheBatchOnce) {
    const QString lote = QString::number(GetParam().pagamento);
    THostEnvioPagamento primeiro, segundo;
    ASSERT_TRUE(primeiro.Posiciona(GetParam().pagamento) && segundo.Posiciona(GetParam().pagamento));
    Envia(primeiro);
    EXPECT_THROW(Envia(segundo), EAbort);
    const QStringList pasta = QDir(DemoRemittanceFolder(dir.path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(pasta.size(), 1) << pasta.join(u' ').toStdString();
    const QStringList mensagens = ui.Script().Messages();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[0].startsWith("Arquivo " + DemoRemittanceFolder(dir.path()) + pasta[0]));
    EXPECT_EQ(mensagens[1], "O pagamento " + lote + " já foi enviado no arquivo " + pasta[0] +
                                ": nada foi gravado agora. Atualize a lista de pagamentos!");
    EXPECT_EQ(Situacao(), "E|" + pasta[0].chopped(4));
    EXPECT_EQ(Scalar("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO"
                     " WHERE SEQUENCIAL_CONTA_CORRENTE = " + lote),
              "1");
}

INSTANTIATE_TEST_SUITE_P(Exportacoes, FormularioVelhoTest, ::testing::ValuesIn(Aceitas()),
                         [](const auto& info) { return info.param.nome; });

}  // namespace
