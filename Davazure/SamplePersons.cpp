// Invented persons and values chosen by property name, for random samples.
#include <Davazure/SampleBuilder.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace Davazure {

namespace {

using Names = std::vector<std::string_view>;

// Supplies the word lists and rules that make random samples read like real data. A property name
// is reduced to a plain key and compared with fixed key lists; a match gives a value drawn from
// m_random, no match gives none and leaves the choice to the caller. Names, emails and usernames
// come from one person kept in the frame of the innermost open object, so they agree there.
// personFrame() has to judge an object before its members are made, since the meaning of "name"
// depends on the properties beside it. Whatever draws here needs random mode.
struct Locale {
    Names first;
    Names last;
};

// Built on first use and then shared; C++ runs the initialisation of a local static once even when
// threads race to it. The views point to string literals, so they stay valid.
const Locale& italian()
{
    static const Locale names{
        {"Marco", "Giulia", "Luca", "Francesca", "Alessandro", "Chiara", "Matteo", "Sara", "Andrea", "Valentina",
         "Giovanni", "Elena", "Davide", "Martina", "Stefano", "Federica", "Lorenzo", "Alessia", "Simone", "Silvia",
         "Riccardo", "Laura", "Paolo", "Roberta", "Francesco", "Elisa", "Giorgio", "Anna", "Tommaso", "Beatrice"},
        {"Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo", "Ricci", "Marino", "Greco",
         "Bruno", "Gallo", "Conti", "Costa", "Giordano", "Mancini", "Rizzo", "Lombardi", "Moretti", "Barbieri",
         "Fontana", "Santoro", "Mariani", "Rinaldi", "Caruso", "Ferrara", "Galli", "Martini", "Leone", "Longo"}};
    return names;
}

// English, French, German, Spanish.
const std::vector<Locale>& sampleLocales()
{
    // randomPerson() picks an entry with a hard-coded range of 0 to 3, so a locale added here is
    // not drawn until that range grows, and removing one makes the index run past the end.
    static const std::vector<Locale> locales{
        {{"James", "Mary", "John", "Patricia", "Robert", "Jennifer", "Michael", "Linda", "William", "Elizabeth"},
         {"Smith", "Johnson", "Williams", "Brown", "Jones", "Miller", "Davis", "Wilson", "Taylor", "Clark"}},
        {{"Jean", "Marie", "Pierre", "Camille", "Louis", "Chloe", "Nicolas", "Manon", "Julien", "Claire"},
         {"Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard", "Petit", "Durand", "Leroy", "Moreau"}},
        {{"Lukas", "Anna", "Felix", "Lena", "Jonas", "Mia", "Paul", "Laura", "Maximilian", "Sophie"},
         {"Mueller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker", "Schulz", "Hoffmann"}},
        {{"Carlos", "Lucia", "Javier", "Maria", "Diego", "Carmen", "Pablo", "Sofia", "Miguel", "Elena"},
         {"Garcia", "Fernandez", "Gonzalez", "Rodriguez", "Lopez", "Martinez", "Sanchez", "Perez", "Gomez", "Ruiz"}},
    };
    return locales;
}

const Names emailDomains{"example.com", "example.net", "example.org"};

const Names loremWords{"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit", "sed", "do",
                       "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore", "magna", "aliqua", "enim",
                       "ad", "minim", "veniam", "quis", "nostrud", "exercitation", "ullamco", "laboris", "nisi", "aliquip",
                       "ex", "ea", "commodo", "consequat", "duis", "aute", "irure", "in", "reprehenderit", "voluptate",
                       "velit", "esse", "cillum", "fugiat", "nulla", "pariatur", "excepteur", "sint", "occaecat", "cupidatat",
                       "non", "proident"};

const Names cities{"Roma", "Milano", "Napoli", "Torino", "Palermo", "Genova", "Bologna", "Firenze", "Bari", "Catania",
                   "Venezia", "Verona", "Messina", "Padova", "Trieste", "Brescia", "Parma", "Modena", "Perugia", "Cagliari"};
const Names streets{"Via Roma", "Via Garibaldi", "Via Mazzini", "Corso Vittorio Emanuele", "Viale Europa",
                    "Piazza Duomo", "Via Dante", "Corso Italia", "Viale dei Mille", "Piazza Cavour"};
const std::vector<std::pair<std::string_view, std::string_view>> countries{
    {"Italia", "IT"}, {"Francia", "FR"}, {"Germania", "DE"}, {"Spagna", "ES"}, {"Regno Unito", "GB"},
    {"Stati Uniti", "US"}, {"Svizzera", "CH"}, {"Austria", "AT"}, {"Paesi Bassi", "NL"}, {"Portogallo", "PT"}};
const Names firms{"Alfa", "Delta", "Orione", "Vega", "Aurora", "Zenit", "Sirio", "Gemini", "Astra", "Nova"};
const Names tradeWords{"Logistica", "Informatica", "Costruzioni", "Servizi", "Trasporti", "Consulenze", "Alimentari", "Energia"};
const Names legalForms{"S.r.l.", "S.p.A.", "S.n.c."};
const Names currencies{"EUR", "USD", "GBP", "CHF"};
const Names languages{"it", "en", "de", "fr", "es"};

// Entries must have the form normalizedKey() returns, lower case without separators, or they can't
// match: "dateofbirth" covers both date_of_birth and DateOfBirth.
const Names personPropertyKeys{"firstname", "givenname", "lastname", "surname", "familyname", "cognome",
                               "email", "mail", "emailaddress", "phone", "phonenumber", "telefono",
                               "cellulare", "username", "birthdate", "dateofbirth", "birthday", "datadinascita"};
// Searched for inside a lower-cased component name, not compared as a whole, so "customer" also
// covers CustomerDto.
const Names personObjectWords{"user", "customer", "person", "people", "cliente", "utente", "persona", "author",
                              "autore", "owner", "member", "contact", "contatto", "employee", "dipendente", "account",
                              "profile", "profilo", "staff", "patient", "paziente", "student", "studente"};
const Names lastNameKeys{"lastname", "surname", "familyname", "cognome"};

bool among(const Names& list, std::string_view key)
{
    return std::find(list.begin(), list.end(), key) != list.end();
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

} // namespace

// Ranges are compared by hand, so the result doesn't depend on the C locale. Bytes outside ASCII
// are dropped like punctuation, and a name made of nothing else gives an empty key, which is in no
// list.
std::string normalizedKey(std::string_view name)
{
    std::string key;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z')
            key.push_back(static_cast<char>(c - 'A' + 'a'));
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            key.push_back(c);
    }
    return key;
}

// Properties are judged first, and the component name counts only if they say nothing: an email
// property is enough, and so is a schema called Customer with just id and name. The person is not
// drawn here but by currentPerson() when first needed, so an object that never asks for one uses
// up no draws.
SampleBuilder::PersonFrame SampleBuilder::personFrame(const Shape& shape) const
{
    PersonFrame frame;
    std::vector<std::string> keys;
    for (const auto& [name, schemas] : shape.properties)
        keys.push_back(normalizedKey(name));
    frame.looksLikePerson = std::any_of(keys.begin(), keys.end(), [](const std::string& key) { return among(personPropertyKeys, key); });
    if (!frame.looksLikePerson && shape.named) {
        if (const auto name = lastPointerComponent(shape.named->pointer)) {
            const std::string lower = lowered(*name);
            frame.looksLikePerson = std::any_of(personObjectWords.begin(), personObjectWords.end(),
                                                [&](std::string_view word) { return lower.find(word) != std::string::npos; });
        }
    }
    frame.hasLastName = std::any_of(keys.begin(), keys.end(), [](const std::string& key) { return among(lastNameKeys, key); });
    return frame;
}

// Draws 0 to 5 take Italian names, so six in ten; 6 to 9 take one of the four other locales.
// Results of randomElement() are dereferenced unchecked, so the lists must not be empty. Each draw
// uses the shared source, so reordering the steps changes the samples a given source produces.
SampleBuilder::Person SampleBuilder::randomPerson()
{
    const std::int64_t d = m_random->uniform(0, 9);
    const Locale& names = d > 5 ? sampleLocales()[static_cast<std::size_t>(m_random->uniform(0, 3))] : italian();
    Person person;
    person.first = *randomElement(names.first);
    person.last = *randomElement(names.last);
    const std::string f = lowered(person.first);
    const std::string l = lowered(person.last);
    // Marco Rossi becomes marco.rossi, m.rossi or, say, marcorossi42. Only the third form takes
    // another draw. The email is built from the result, so the two match.
    switch (m_random->uniform(0, 2)) {
    case 0: person.username = f + "." + l; break;
    case 1: person.username = f.substr(0, 1) + "." + l; break;
    default: person.username = f + l + std::to_string(m_random->uniform(10, 99)); break;
    }
    person.email = person.username + "@" + *randomElement(emailDomains);
    return person;
}

// Draws once per frame and then returns the kept person, so the first name, last name and email of
// one object agree. Without an open object there is nowhere to keep it, and each call invents
// another.
SampleBuilder::Person SampleBuilder::currentPerson()
{
    if (m_people.empty())
        return randomPerson();
    auto& frame = m_people.back();
    if (!frame.person)
        frame.person = randomPerson();
    return *frame.person;
}

std::string SampleBuilder::loremWord()
{
    return *randomElement(loremWords);
}

// Words may repeat. Zero or fewer words give an empty text, or just "." when period is set. Three
// words with period could give "Dolor sit elit."
std::string SampleBuilder::loremText(std::int64_t words, bool period)
{
    std::string text;
    for (std::int64_t i = 0; i < words; ++i) {
        if (i > 0)
            text.push_back(' ');
        text.append(loremWord());
    }
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    if (period)
        text.push_back('.');
    return text;
}

// Needs random mode, as m_random is used without a null check. The whole key must match: "email"
// hits, "emailverified" doesn't.
std::optional<std::string> SampleBuilder::valueByName(std::string_view name)
{
    const std::string k = normalizedKey(name);
    const PersonFrame* frame = m_people.empty() ? nullptr : &m_people.back();
    const auto is = [&](std::initializer_list<std::string_view> keys) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
    if (is({"firstname", "givenname", "forename"}))
        return currentPerson().first;
    if (is({"lastname", "surname", "familyname", "cognome"}))
        return currentPerson().last;
    if (is({"fullname", "displayname", "nomecompleto", "nominativo", "contactname"})) {
        const auto person = currentPerson();
        return person.first + " " + person.last;
    }
    // A bare "name" is ambiguous: beside a last name it is the first name, in another person-like
    // object the full name. Elsewhere, as in a product, none is returned so that no person's name
    // lands there.
    if (is({"name", "nome"})) {
        if (!frame)
            return std::nullopt;
        if (frame->hasLastName)
            return currentPerson().first;
        if (frame->looksLikePerson) {
            const auto person = currentPerson();
            return person.first + " " + person.last;
        }
        return std::nullopt;
    }
    if (is({"email", "mail", "emailaddress", "posta", "postaelettronica"}))
        return currentPerson().email;
    if (is({"username", "login", "handle", "nickname"}))
        return currentPerson().username;
    if (is({"phone", "phonenumber", "telephone", "tel", "telefono", "cellulare", "cell", "mobile", "mobilephone"})) {
        // Each range starts at the smallest number of its width, so the digit count is fixed
        // without padding. A first draw of 47 follows the literal 3 and reads 347.
        const auto a = m_random->uniform(20, 99);
        const auto b = m_random->uniform(100, 999);
        const auto c = m_random->uniform(1000, 9999);
        return "+39 3" + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
    }
    if (is({"city", "town", "citta", "comune", "locality"}))
        return randomElement(cities);
    if (is({"country", "countryname", "paese", "nazione"}))
        return std::string(countries[static_cast<std::size_t>(m_random->uniform(0, std::int64_t(countries.size()) - 1))].first);
    if (is({"countrycode"}))
        return std::string(countries[static_cast<std::size_t>(m_random->uniform(0, std::int64_t(countries.size()) - 1))].second);
    if (is({"street", "streetaddress", "address", "addressline", "addressline1", "indirizzo", "via"})) {
        const std::string street = *randomElement(streets);
        return street + " " + std::to_string(m_random->uniform(1, 180));
    }
    // Both bounds have five digits, so no padding is needed.
    if (is({"zip", "zipcode", "postalcode", "postcode", "cap"}))
        return std::to_string(m_random->uniform(10000, 98168));
    if (is({"company", "companyname", "azienda", "ragionesociale", "organization", "organisation", "employer"})) {
        // Drawn in separate statements because C++ doesn't fix the order in which the operands of
        // + are evaluated, and the order of draws decides which words come out.
        const std::string firm = *randomElement(firms);
        const std::string trade = *randomElement(tradeWords);
        return firm + " " + trade + " " + *randomElement(legalForms);
    }
    if (is({"website", "homepage", "url", "sito", "sitoweb"}))
        return "https://www." + loremWord() + ".example";
    if (is({"avatar", "avatarurl", "image", "imageurl", "photo", "photourl", "picture", "immagine", "foto"}))
        return "https://example.com/images/" + std::to_string(m_random->uniform(1, 999)) + ".jpg";
    if (is({"title", "titolo", "subject", "oggetto", "headline"}))
        return loremText(m_random->uniform(2, 5), false);
    if (is({"description", "descrizione", "summary", "note", "notes", "comment", "commento", "bio", "message", "messaggio", "text",
            "testo", "body"}))
        return loremText(m_random->uniform(6, 14), true);
    if (is({"color", "colour", "colore"})) {
        char buffer[8];
        // The upper bound is ffffff. Zero padding keeps six digits, so 255 gives 0000ff, and the
        // buffer holds them with the terminator.
        std::snprintf(buffer, sizeof buffer, "%06llx", static_cast<unsigned long long>(m_random->uniform(0, 16777215)));
        return "#" + std::string(buffer);
    }
    if (is({"currency", "valuta"}))
        return randomElement(currencies);
    if (is({"language", "lang", "lingua", "locale"}))
        return randomElement(languages);
    return std::nullopt;
}

} // namespace Davazure
