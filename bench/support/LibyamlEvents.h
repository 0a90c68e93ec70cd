#pragma once
// The reference of the YAML ratios: libyaml's bare event parse of a text, nothing built.
#include <yaml.h>

#include <string_view>

namespace KtBench {

// False when libyaml refuses the text.
inline bool libyamlEvents(std::string_view text)
{
    yaml_parser_t parser;
    yaml_parser_initialize(&parser);
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    yaml_event_t event;
    bool done = false;
    bool ok = true;
    while (!done) {
        if (!yaml_parser_parse(&parser, &event)) {
            ok = false;
            break;
        }
        done = event.type == YAML_STREAM_END_EVENT;
        yaml_event_delete(&event);
    }
    yaml_parser_delete(&parser);
    return ok;
}

} // namespace KtBench
