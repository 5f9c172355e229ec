#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/*  "token_data.json" in the "data" folder of the product data folder: the signed-in session
    shared by every deliverable and instance. Its two tokens are stored protected for the
    current user ("tokensProtected": true); the file and its temporary file are readable by the
    user alone. All functions may run on any thread.
*/

/** The file's location. Creates nothing; an empty file object when there is no data folder. */
juce::File getTokenDataFile();

/** Whether "token_data.json" holds a non-empty access token that has not expired yet. Reads
    the file on every call; any problem with it reads as signed out. */
bool hasUnexpiredStoredToken();

/** The file's JSON object; nullopt when the file is missing, a folder, unreadable, larger than
    any session file, not JSON or not an object. */
std::optional<juce::var> readTokenDataObject();

/** Replaces the file with the object: the framework's multi-line JSON with CR LF line ends,
    UTF-8 without a byte-order mark, written through a temporary file of mode 0600. Creates the
    data folder. False when it could not be written; the old file is then as it was. */
bool writeTokenDataObject (const juce::var& object);

/** A token in its stored form: empty for an empty token, else the Base64 text of its protected
    bytes. nullopt when protection is unavailable: the token must then not be stored. */
std::optional<juce::String> protectStoredToken (const juce::String& token);

/** The token of a stored protected form; empty for an empty, foreign or damaged one. */
juce::String unprotectStoredToken (const juce::String& stored);
