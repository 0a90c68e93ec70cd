#pragma once
#include <TrevixKit/importing/ConnectionCodeGenerator.h>

#include <string>
#include <vector>

// Connections of every kind with the settings and messages the snippet targets treat
// differently; shared by the golden-text test and the peer runs.
namespace ImportTest {

struct SnippetCase {
    std::string name;
    TrevixKit::Connection connection;
    TrevixKit::ConnectionCodeContext context;
};

std::vector<SnippetCase> snippetCases();
TrevixKit::VariableContext snippetVariables();
// Every offered target of every case, as "=== case / target" sections.
std::string allSnippets();

} // namespace ImportTest
