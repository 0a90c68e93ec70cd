/*
 * Turns decoded descriptor files into tables of messages, enums and services, and answers lookups
 * against them. Building runs in a fixed order: fromFiles drops duplicate files, gathers the type
 * names of all that remain, rewrites relative type names to absolute ones in the stored files, and
 * then has addFile convert them one by one. Syntax and feature settings flow down from file to
 * message to field, and a lower level can override what it inherits. Type names carry a leading
 * dot while they are being resolved and none in the finished tables; lookups by type or service
 * name accept both forms.
 */
#include <proto/ProtoSchema.h>

#include <json/JSONUTF8.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <set>
#include <unordered_set>

namespace TrevixProto {

// MARK: - Lookups

const ProtoField* ProtoMessageType::field(int number) const
{
    // The list is sorted by number with a stable sort, so when two fields share a number the one
    // declared first is returned.
    for (const ProtoField& f : fields)
        if (f.number == number)
            return &f;
    return nullptr;
}

const ProtoField* ProtoMessageType::field(std::string_view jsonKey) const
{
    // Three full passes rather than one combined test: a field whose jsonName equals the key must
    // win over another field that merely has the key as its plain name, whatever their order in
    // the list.
    for (const ProtoField& f : fields)
        if (f.jsonName == jsonKey)
            return &f;
    for (const ProtoField& f : fields)
        if (f.name == jsonKey)
            return &f;
    // Last resort for keys in another spelling: "user__id" converts to "userId" and so finds a
    // field with that jsonName, although neither earlier pass matched.
    const std::string converted = ProtoSchema::jsonName(jsonKey);
    for (const ProtoField& f : fields)
        if (f.jsonName == converted)
            return &f;
    return nullptr;
}

std::optional<std::string> ProtoEnumType::name(std::int32_t number) const
{
    // Several names may share one number; the first declared is the one reported.
    for (const Value& v : values)
        if (v.number == number)
            return v.name;
    return std::nullopt;
}

std::optional<std::int32_t> ProtoEnumType::number(std::string_view name) const
{
    for (const Value& v : values)
        if (v.name == name)
            return v.number;
    return std::nullopt;
}

ProtoMethod::CallKind ProtoMethod::callKind() const
{
    // The combined case has to come first, since either of the single tests below would also
    // accept a method that streams both ways.
    if (clientStreaming && serverStreaming)
        return CallKind::bidirectional;
    if (clientStreaming)
        return CallKind::clientStreaming;
    if (serverStreaming)
        return CallKind::serverStreaming;
    return CallKind::unary;
}

// The service part is the full name with its package and no leading dot, for example
// "/pkg.Greeter/SayHello".
std::string ProtoMethod::path() const { return "/" + service + "/" + name; }

std::string_view callKindName(ProtoMethod::CallKind kind)
{
    switch (kind) {
    case ProtoMethod::CallKind::unary: return "unary";
    case ProtoMethod::CallKind::serverStreaming: return "serverStreaming";
    case ProtoMethod::CallKind::clientStreaming: return "clientStreaming";
    case ProtoMethod::CallKind::bidirectional: return "bidirectional";
    }
    // Reached only for a value outside the enumeration, as the switch covers every enumerator.
    return "unary";
}

std::optional<ProtoMethod::CallKind> callKindFromName(std::string_view name)
{
    // Compares against callKindName so the spellings live in one place. A new kind must be added
    // to this list as well, or its name will not be recognised. The match is case-sensitive.
    for (auto kind : {ProtoMethod::CallKind::unary, ProtoMethod::CallKind::serverStreaming,
                      ProtoMethod::CallKind::clientStreaming, ProtoMethod::CallKind::bidirectional})
        if (callKindName(kind) == name)
            return kind;
    return std::nullopt;
}

namespace {
// Removes at most one leading dot. The result is a view into the caller's text and must not
// outlive it.
std::string_view dropDot(std::string_view name)
{
    if (!name.empty() && name.front() == '.')
        name.remove_prefix(1);
    return name;
}
} // namespace

// The returned pointer refers to an entry inside the schema, so it is valid only as long as the
// schema lives and that entry is not removed.
const ProtoMessageType* ProtoSchema::message(std::string_view name) const
{
    const auto it = messages.find(std::string(dropDot(name)));
    return it == messages.end() ? nullptr : &it->second;
}

const ProtoEnumType* ProtoSchema::enumType(std::string_view name) const
{
    const auto it = enums.find(std::string(dropDot(name)));
    return it == enums.end() ? nullptr : &it->second;
}

const ProtoService* ProtoSchema::service(std::string_view name) const
{
    name = dropDot(name);
    for (const ProtoService& s : services)
        if (s.fullName == name)
            return &s;
    return nullptr;
}

const ProtoMethod* ProtoSchema::method(std::string_view serviceName, std::string_view name) const
{
    const ProtoService* s = service(serviceName);
    if (!s)
        return nullptr;
    for (const ProtoMethod& m : s->methods)
        if (m.name == name)
            return &m;
    return nullptr;
}

// Drops underscores and uppercases the character that follows: "user_id" gives "userId", "_id"
// gives "Id", and "a__b" gives "aB" because a run of underscores just sets the flag again. A
// trailing underscore vanishes. Capitals already present are kept.
std::string ProtoSchema::jsonName(std::string_view fieldName)
{
    std::string out;
    out.reserve(fieldName.size());
    bool upper = false;
    std::size_t i = 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(fieldName.data());
    while (i < fieldName.size()) {
        if (fieldName[i] == '_') {
            upper = true;
            ++i;
            continue;
        }
        std::size_t length = KelvorJSON::jsonutf8::sequenceLength(fieldName, i);
        // Such a byte also uses up a pending uppercase request, so the character after it is
        // copied unchanged.
        if (length == 0) {
            // Not text: keep the byte as it is.
            out.push_back(fieldName[i]);
            ++i;
            upper = false;
            continue;
        }
        if (upper && i > 0) {
            UChar32 c = 0;
            std::int32_t offset = 0;
            // The decode starts at the current character and is bounded by its own length, so it
            // cannot read into the next one. A whole code point is uppercased, not a byte, which
            // lets non-ASCII letters work; digits come out unchanged.
            U8_NEXT(data + i, offset, static_cast<std::int32_t>(length), c);
            KelvorJSON::jsonutf8::appendCodePoint(out, static_cast<std::uint32_t>(u_toupper(c)));
        } else {
            out.append(fieldName.data() + i, length);
        }
        upper = false;
        i += length;
    }
    return out;
}

// Returns the last non-empty component: ".pkg.Outer" gives "Outer" and "a.b." gives "b". A name
// made up only of dots has no such component and is returned whole.
std::string ProtoSchema::simpleName(std::string_view dottedName)
{
    std::string_view last;
    std::size_t start = 0;
    // The bound is inclusive so that the step past the final component ends the loop; with no
    // further dot, start becomes size + 1.
    while (start <= dottedName.size()) {
        std::size_t dot = dottedName.find('.', start);
        if (dot == std::string_view::npos)
            dot = dottedName.size();
        if (dot > start)
            last = dottedName.substr(start, dot - start);
        start = dot + 1;
    }
    return std::string(last.empty() ? dottedName : last);
}

// MARK: - Building

namespace {

// Chooses the defaults where neither an explicit option nor a feature decides. Editions packs
// repeated scalars and leaves enums open like proto3, but gives singular fields presence like
// proto2.
enum class Syntax { proto2, proto3, editions };

// Settings in force at one nesting level. A message builds its own copy for its children, so its
// overrides do not reach its siblings.
struct Context {
    Syntax syntax = Syntax::proto2;
    FeatureSetProto features;
};

// Records a message and everything nested in it under absolute names such as ".pkg.Outer.Inner".
// The leading dot must stay, because Resolver::resolve builds its candidates in the same form.
void collectTypeNames(const DescriptorProto& message, const std::string& prefix, std::unordered_set<std::string>& known)
{
    const std::string full = prefix + "." + message.name.value_or("");
    known.insert(full);
    for (const DescriptorProto& nested : message.nestedType)
        collectTypeNames(nested, full, known);
    for (const EnumDescriptorProto& e : message.enumType)
        known.insert(full + "." + e.name.value_or(""));
}

std::string filePrefix(const FileDescriptorProto& file)
{
    const std::string package = file.package.value_or("");
    return package.empty() ? std::string() : "." + package;
}

// Rewrites type names in place. Both members are references to the caller's containers, which must
// outlive the resolver.
struct Resolver {
    const std::unordered_set<std::string>& known;
    std::vector<std::string>& unresolved;

    std::string resolve(const std::string& name, std::string_view scope)
    {
        // An absolute name is taken as given, without a lookup, so it never lands in the
        // unresolved list.
        if (name.empty() || name.front() == '.')
            return name;
        std::vector<std::string_view> components;
        std::size_t start = 0;
        while (start <= scope.size()) {
            std::size_t dot = scope.find('.', start);
            if (dot == std::string_view::npos)
                dot = scope.size();
            if (dot > start)
                components.push_back(scope.substr(start, dot - start));
            start = dot + 1;
        }
        // Searches from the innermost scope outwards. For "Leaf" in scope ".pkg.Outer" it tries
        // ".pkg.Outer.Leaf", then ".pkg.Leaf", then ".Leaf", so a nested type hides one of the
        // same name further out.
        while (true) {
            std::string candidate;
            for (std::string_view c : components) {
                candidate += '.';
                candidate += c;
            }
            candidate += '.';
            candidate += name;
            if (known.count(candidate))
                return candidate;
            // Tested after the lookup, so the root scope with no components still gets its one
            // try.
            if (components.empty())
                break;
            components.pop_back();
        }
        // The name is kept as written and building goes on. Repeats are possible here; fromFiles
        // sorts and removes them.
        unresolved.push_back(name);
        return name;
    }

    void resolveFields(DescriptorProto& message, const std::string& prefix, const FeatureSetProto& context)
    {
        const std::string full = prefix + "." + message.name.value_or("");
        const FeatureSetProto features = context.overriddenBy(message.features);
        // Names of the nested map entry types, needed before the field loop so that map fields can
        // be recognised.
        std::unordered_set<std::string> mapEntries;
        for (const DescriptorProto& nested : message.nestedType)
            if (nested.mapEntry)
                mapEntries.insert(nested.name.value_or(""));
        for (FieldDescriptorProto& field : message.field) {
            if (field.typeName)
                field.typeName = resolve(*field.typeName, full);
            const FeatureSetProto fieldFeatures = features.overriddenBy(field.features);
            // A message field with delimited encoding is turned into a group, so later steps need
            // to know just one form. Map fields are exempt and stay messages. The type name is
            // resolved first, and its last component is what gets compared with the entry names.
            if (field.type.value_or(FieldDescriptorProto::typeDouble) == FieldDescriptorProto::typeMessage
                && fieldFeatures.messageEncoding == FeatureSetProto::delimited
                && !mapEntries.count(ProtoSchema::simpleName(field.typeName.value_or(""))))
                field.type = FieldDescriptorProto::typeGroup;
        }
        for (DescriptorProto& nested : message.nestedType)
            resolveFields(nested, full, features);
    }
};

// True if the message, at any depth, has a default value, a group or a required field. addFile
// uses it to decide how a file marked proto3 is treated.
bool usesProto2Features(const DescriptorProto& message)
{
    for (const FieldDescriptorProto& f : message.field)
        if (f.defaultValue || f.type == FieldDescriptorProto::typeGroup
            || f.label == FieldDescriptorProto::labelRequired)
            return true;
    for (const DescriptorProto& nested : message.nestedType)
        if (usesProto2Features(nested))
            return true;
    return false;
}

// Expects features already merged down to this field, and one synthetic flag per oneof of the
// message.
ProtoField makeField(const FieldDescriptorProto& d, Syntax syntax, const FeatureSetProto& features,
                     const std::vector<bool>& synthetic)
{
    ProtoField f;
    f.name = d.name.value_or("");
    f.jsonName = d.jsonName ? *d.jsonName : ProtoSchema::jsonName(f.name);
    f.number = d.number.value_or(0);
    // Descriptor type numbers start at 1 and Kind at 0, in the same order: double is 1 and becomes
    // 0, message is 11 and becomes 10. Reordering Kind would break this cast.
    f.kind = static_cast<ProtoField::Kind>(d.type.value_or(FieldDescriptorProto::typeDouble) - 1);
    f.isRepeated = d.label == FieldDescriptorProto::labelRepeated;
    const bool scalar = f.kind != ProtoField::Kind::string && f.kind != ProtoField::Kind::group
        && f.kind != ProtoField::Kind::message && f.kind != ProtoField::Kind::bytes;
    // Enums count as scalars here and can be packed; strings, bytes, messages and groups cannot.
    // The field's own option wins, then the feature, then the default of the syntax.
    if (f.isRepeated && scalar) {
        if (d.packed)
            f.isPacked = *d.packed;
        else if (features.repeatedFieldEncoding)
            f.isPacked = *features.repeatedFieldEncoding == FeatureSetProto::packed;
        else
            f.isPacked = syntax != Syntax::proto2;
    }
    if (d.typeName && !d.typeName->empty())
        f.typeName = std::string(dropDot(*d.typeName));
    // The range check comes before the index into synthetic, since the number is read from the
    // descriptor and may not match a declared oneof.
    const bool isSynthetic = d.oneofIndex && *d.oneofIndex >= 0
        && static_cast<std::size_t>(*d.oneofIndex) < synthetic.size() && synthetic[*d.oneofIndex];
    if (d.oneofIndex && !isSynthetic)
        f.oneof = *d.oneofIndex;
    if (f.isRepeated) {
        // The order of these tests matters: repeated fields never have presence, while messages,
        // groups and oneof members always do, whatever the features say. That includes members of
        // synthetic oneofs, although f.oneof stays empty for them.
        f.hasPresence = false;
    } else if (f.kind == ProtoField::Kind::group || f.kind == ProtoField::Kind::message || d.oneofIndex
               || d.proto3Optional) {
        f.hasPresence = true;
    } else if (features.fieldPresence) {
        f.hasPresence = *features.fieldPresence != FeatureSetProto::implicit;
    } else {
        f.hasPresence = syntax != Syntax::proto3;
    }
    if (f.isRepeated)
        f.isRequired = features.fieldPresence == FeatureSetProto::legacyRequired;
    else
        f.isRequired = d.label == FieldDescriptorProto::labelRequired
            || features.fieldPresence == FeatureSetProto::legacyRequired;
    return f;
}

struct Adder {
    ProtoSchema& schema;

    void addEnum(const EnumDescriptorProto& e, const std::string& prefix, const Context& context)
    {
        ProtoEnumType type;
        type.fullName = prefix + e.name.value_or("");
        for (const EnumValueDescriptorProto& v : e.value)
            type.values.push_back({v.name.value_or(""), v.number.value_or(0)});
        // The enum's own setting goes first, then the one inherited from the enclosing message or
        // file.
        const std::optional<int> feature = e.features.enumType ? e.features.enumType : context.features.enumType;
        // The default flips with the syntax: with no feature set, a proto2 enum is closed and any
        // other is open.
        if (context.syntax == Syntax::proto2)
            type.isClosed = !(feature == FeatureSetProto::open || feature == FeatureSetProto::enumTypeUnknown);
        else
            type.isClosed = feature == FeatureSetProto::closed;
        schema.enums.insert_or_assign(type.fullName, std::move(type));
    }

    void addMessage(const DescriptorProto& m, const std::string& prefix, const Context& outer)
    {
        ProtoMessageType type;
        type.fullName = prefix + m.name.value_or("");
        Context context{outer.syntax, outer.features.overriddenBy(m.features)};
        // Synthetic oneofs keep their place in this list, because the fields' oneof values are
        // indexes into it.
        for (const OneofDescriptorProto& o : m.oneofDecl)
            type.oneofs.push_back(o.name.value_or(""));
        std::vector<bool> synthetic(m.oneofDecl.size(), false);
        for (std::size_t i = 0; i < m.oneofDecl.size(); ++i) {
            int members = 0;
            bool optional = false;
            for (const FieldDescriptorProto& f : m.field)
                if (f.oneofIndex && *f.oneofIndex == static_cast<std::int32_t>(i)) {
                    ++members;
                    optional = f.proto3Optional;
                }
            const std::string& name = type.oneofs[i];
            // A oneof is synthetic if it has exactly one member and that member is marked proto3
            // optional or the oneof's name starts with an underscore. The flag holds the last
            // member seen, which is the right one when there is just one.
            synthetic[i] = members == 1 && (optional || (!name.empty() && name.front() == '_'));
        }
        for (const FieldDescriptorProto& f : m.field)
            type.fields.push_back(makeField(f, context.syntax, context.features.overriddenBy(f.features), synthetic));
        std::stable_sort(type.fields.begin(), type.fields.end(),
                         [](const ProtoField& a, const ProtoField& b) { return a.number < b.number; });
        type.isMapEntry = m.mapEntry;
        // Copied because type is moved from on the next line while the nested types still need the
        // name as their prefix.
        const std::string full = type.fullName;
        schema.messages.insert_or_assign(full, std::move(type));
        for (const DescriptorProto& nested : m.nestedType)
            addMessage(nested, full + ".", context);
        for (const EnumDescriptorProto& e : m.enumType)
            addEnum(e, full + ".", context);
    }
};

} // namespace

ProtoSchema ProtoSchema::fromDescriptorSet(ByteSlice descriptorSetData)
{
    return fromFiles(FileDescriptorSet::decode(descriptorSetData).file);
}

ProtoSchema ProtoSchema::fromFiles(std::vector<FileDescriptorProto> input)
{
    ProtoSchema schema;
    // 1. De-duplicate by name: a later file takes the place of the earlier one.
    std::unordered_map<std::string, std::size_t> positions;
    for (FileDescriptorProto& file : input) {
        const std::string name = file.name.value_or("");
        const auto it = positions.find(name);
        if (it != positions.end()) {
            // The replacement takes the old slot: input a, b, a gives the second a, then b. Files
            // without a name all count as the same file.
            schema.files[it->second] = std::move(file);
        } else {
            positions.emplace(name, schema.files.size());
            schema.files.push_back(std::move(file));
        }
    }
    // 2. Resolve type names over all files.
    std::unordered_set<std::string> known;
    // All names are collected before any is resolved, so a file may refer to types in a file that
    // comes later in the list.
    for (const FileDescriptorProto& file : schema.files) {
        const std::string prefix = filePrefix(file);
        for (const DescriptorProto& m : file.messageType)
            collectTypeNames(m, prefix, known);
        for (const EnumDescriptorProto& e : file.enumType)
            known.insert(prefix + "." + e.name.value_or(""));
    }
    std::vector<std::string> unresolved;
    Resolver resolver{known, unresolved};
    for (FileDescriptorProto& file : schema.files) {
        const std::string prefix = filePrefix(file);
        for (DescriptorProto& m : file.messageType)
            resolver.resolveFields(m, prefix, file.features);
        for (ServiceDescriptorProto& s : file.service)
            for (MethodDescriptorProto& method : s.method) {
                // Method types are looked up from the package scope; the service name is not part
                // of the search.
                if (method.inputType)
                    method.inputType = resolver.resolve(*method.inputType, prefix);
                if (method.outputType)
                    method.outputType = resolver.resolve(*method.outputType, prefix);
            }
    }
    std::sort(unresolved.begin(), unresolved.end());
    unresolved.erase(std::unique(unresolved.begin(), unresolved.end()), unresolved.end());
    schema.unresolved = std::move(unresolved);
    // 3. Add every file in order.
    for (const FileDescriptorProto& file : schema.files)
        schema.addFile(file);
    return schema;
}

void ProtoSchema::addFile(const FileDescriptorProto& file)
{
    Context context;
    const std::string syntax = file.syntax.value_or("");
    if (syntax == "proto3") {
        context.syntax = Syntax::proto3;
        // A single proto2 construct in any message switches the whole file to proto2 defaults,
        // which affects packing, presence and closed enums.
        for (const DescriptorProto& m : file.messageType)
            if (usesProto2Features(m)) {
                context.syntax = Syntax::proto2;
                break;
            }
    } else if (syntax == "editions") {
        context.syntax = Syntax::editions;
    }
    context.features = file.features;
    const std::string package = file.package.value_or("");
    // No leading dot here, unlike filePrefix: these names become the table keys.
    const std::string prefix = package.empty() ? std::string() : package + ".";
    Adder adder{*this};
    for (const DescriptorProto& m : file.messageType)
        adder.addMessage(m, prefix, context);
    for (const EnumDescriptorProto& e : file.enumType)
        adder.addEnum(e, prefix, context);
    for (const ServiceDescriptorProto& s : file.service) {
        ProtoService service;
        service.fullName = prefix + s.name.value_or("");
        for (const MethodDescriptorProto& m : s.method) {
            ProtoMethod method;
            method.name = m.name.value_or("");
            method.service = service.fullName;
            method.input = std::string(dropDot(m.inputType.value_or("")));
            method.output = std::string(dropDot(m.outputType.value_or("")));
            method.clientStreaming = m.clientStreaming;
            method.serverStreaming = m.serverStreaming;
            service.methods.push_back(std::move(method));
        }
        // A service seen again replaces the earlier one and moves to the end of the list. The
        // comparison needs service.fullName, so it has to run before the move below.
        std::erase_if(services, [&](const ProtoService& existing) { return existing.fullName == service.fullName; });
        services.push_back(std::move(service));
    }
}

} // namespace TrevixProto

namespace {
// Mixes the running seed into each step, so the order of the values affects the result.
void combine(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }
template<typename T> void combineOptional(std::size_t& seed, const std::optional<T>& value)
{
    // Hashing the presence flag first keeps an empty optional apart from one whose value hashes to
    // 0, such as no oneof against oneof 0.
    combine(seed, value.has_value());
    if (value)
        combine(seed, std::hash<T>{}(*value));
}
} // namespace

std::size_t std::hash<TrevixProto::ProtoField>::operator()(const TrevixProto::ProtoField& f) const noexcept
{
    // Covers the same members that equality compares. A member may be left out of a hash, but one
    // that equality ignores must not be added, or equal values could hash differently.
    std::size_t seed = 0;
    combine(seed, std::hash<std::string>{}(f.name));
    combine(seed, std::hash<std::string>{}(f.jsonName));
    combine(seed, std::hash<int>{}(f.number));
    combine(seed, static_cast<std::size_t>(f.kind));
    combine(seed, f.isRepeated);
    combine(seed, f.isPacked);
    combineOptional(seed, f.typeName);
    combineOptional(seed, f.oneof);
    combine(seed, f.hasPresence);
    combine(seed, f.isRequired);
    return seed;
}

std::size_t std::hash<TrevixProto::ProtoMethod>::operator()(const TrevixProto::ProtoMethod& m) const noexcept
{
    std::size_t seed = 0;
    for (const std::string* s : {&m.name, &m.service, &m.input, &m.output})
        combine(seed, std::hash<std::string>{}(*s));
    combine(seed, m.clientStreaming);
    combine(seed, m.serverStreaming);
    return seed;
}

std::size_t std::hash<TrevixProto::ProtoService>::operator()(const TrevixProto::ProtoService& s) const noexcept
{
    std::size_t seed = std::hash<std::string>{}(s.fullName);
    // Methods are mixed in list order, in line with equality, which treats the same methods in
    // another order as different.
    for (const TrevixProto::ProtoMethod& m : s.methods)
        combine(seed, std::hash<TrevixProto::ProtoMethod>{}(m));
    return seed;
}
