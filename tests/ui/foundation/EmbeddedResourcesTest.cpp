/*
 * Checks the pictures and locale files compiled into the test binary as JUCE BinaryData: how
 * resource names derive from file names, that the bytes equal those in the source tree, and that
 * images and SVGs decode to the expected dimensions. Each test walks a table of cases in one loop,
 * with SCOPED_TRACE naming the failing row. An ASSERT ends the whole test at that row, because the
 * steps after it could not run on bad data, while an EXPECT lets the remaining rows go on. Only
 * the byte comparison needs the source folder at run time.
 */
#include "support/TestPaths.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::File resourceFile (const juce::String& relative)
{
    // The path is relative to the resources folder, so "locales/en.json" resolves to
    // resources/locales/en.json below the source directory given by the build.
    return juce::File (KORVANE_SOURCE_DIR).getChildFile ("resources").getChildFile (relative);
}
} // namespace

TEST (EmbeddedResources, NamesAreMangledFileNames)
{
    struct Case
    {
        const char* fileName;
        const char* resourceName;
    };

    // Hyphens vanish, while dots and spaces become underscores: "login-image.png" gives
    // loginimage_png, and "lighting 2.png" gives lighting_2_png. Letter case and existing
    // underscores are kept.
    const Case cases[] = {
        { "en.json", "en_json" },
        { "jp.json", "jp_json" },
        { "login-image.png", "loginimage_png" },
        { "multimedia-acoustic-sound-speakers-with-neon-lighting 2.png", "multimediaacousticsoundspeakerswithneonlighting_2_png" },
        { "Tessaly_Hero_Wave.png", "Tessaly_Hero_Wave_png" },
        { "crossfeed_radial_gradient_blur_1.png", "crossfeed_radial_gradient_blur_1_png" },
        { "Logo_R_PDF.svg", "Logo_R_PDF_svg" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        // The reverse lookup must return the untouched name, since the mangled one cannot be
        // turned back: a dropped hyphen leaves no trace.
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (c.resourceName), c.fileName);
        int size = 0;
        EXPECT_NE (BinaryData::getNamedResource (c.resourceName, size), nullptr);
        EXPECT_GT (size, 0);
    }
}

TEST (EmbeddedResources, SizeConstantsCountTheFileBytesOnly)
{
    struct Case
    {
        const char* relativePath;
        const char* data;
        int size;
    };

    const Case cases[] = {
        { "locales/en.json", BinaryData::en_json, BinaryData::en_jsonSize },
        { "locales/ru.json", BinaryData::ru_json, BinaryData::ru_jsonSize },
        { "locales/jp.json", BinaryData::jp_json, BinaryData::jp_jsonSize },
        { "locales/pt.json", BinaryData::pt_json, BinaryData::pt_jsonSize },
        { "locales/de.json", BinaryData::de_json, BinaryData::de_jsonSize },
        { "locales/es.json", BinaryData::es_json, BinaryData::es_jsonSize },
        { "locales/fr.json", BinaryData::fr_json, BinaryData::fr_jsonSize },
        { "images/Logo_R_PDF.svg", BinaryData::Logo_R_PDF_svg, BinaryData::Logo_R_PDF_svgSize },
        { "images/Logo_R_White.png", BinaryData::Logo_R_White_png, BinaryData::Logo_R_White_pngSize },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.relativePath);
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (resourceFile (c.relativePath).loadFileAsData (onDisk));
        // The sizes must agree before memcmp runs, because it reads onDisk.getSize() bytes from
        // the embedded array and would run past its end if the file were longer.
        ASSERT_EQ ((size_t) c.size, onDisk.getSize()) << "no terminating zero counted";
        EXPECT_EQ (std::memcmp (onDisk.getData(), c.data, onDisk.getSize()), 0);
    }
}

TEST (EmbeddedResources, PicturesHaveTheirRolesSizes)
{
    struct Case
    {
        const char* name;
        int width, height;
    };

    const Case cases[] = {
        { "hero_vira_hearing_pulse_png", 3038, 1248 },
        { "hero_sound_ripples_b_png", 2688, 721 },
        { "hero_synth_terrain_png", 2688, 752 },
        { "Tessaly_Hero_Wave_png", 3510, 477 },
        { "crossfeed_background_isolated_png", 1520, 1354 },
        { "crossfeed_radial_gradient_blur_1_png", 1520, 1354 },
        { "crossfeed_speakers_png", 1520, 1354 },
        { "Logo_R_White_png", 1189, 249 },
        { "loginimage_png", 1064, 784 },
        { "multimediaacousticsoundspeakerswithneonlighting_2_png", 1920, 913 },
    };

    for (const auto& c : cases)
    {
        // Names here are the mangled ones, looked up at run time, so a renamed file shows up as a
        // null pointer and not as a compile error.
        SCOPED_TRACE (c.name);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (c.name, size);
        ASSERT_NE (data, nullptr);
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
    }
}

TEST (EmbeddedResources, VectorArtworkParsesWithItsViewBox)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<float> viewBox;
    };

    const Case cases[] = {
        { "Logo_R_PDF_svg", { 0.0f, 0.0f, 255.94f, 53.4f } },
        { "arrow_up_svg", { 0.0f, 0.0f, 100.0f, 100.0f } },
        { "global_icon_svg", { 0.0f, 0.0f, 100.0f, 100.0f } },
        { "lock_svg", { 0.0f, 0.0f, 100.0f, 100.0f } },
        { "power_icon_svg", { 0.0f, 0.0f, 100.0f, 100.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (c.name, size);
        ASSERT_NE (data, nullptr);
        auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
        ASSERT_NE (xml, nullptr);
        // Splitting on spaces alone turns a viewBox such as "0 0 255.94 53.4" into four tokens,
        // with width at index 2 and height at index 3. A comma-separated viewBox would fail the
        // count below.
        const auto box = juce::StringArray::fromTokens (xml->getStringAttribute ("viewBox"), " ", "");
        ASSERT_EQ (box.size(), 4);
        EXPECT_FLOAT_EQ (box[2].getFloatValue(), c.viewBox.getWidth());
        EXPECT_FLOAT_EQ (box[3].getFloatValue(), c.viewBox.getHeight());

        auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr);
        // An SVG can parse into a drawable that has no geometry, so the outline is checked as
        // well.
        EXPECT_FALSE (drawable->getOutlineAsPath().isEmpty());
    }

    // The logo mark becomes one path that fills its box.
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("Logo_R_PDF_svg", size);
    // The results are dereferenced unchecked here; the loop's first row has already asserted that
    // this same resource loads, parses and gives a drawable.
    const auto path = juce::Drawable::createFromSVG (*juce::parseXML (juce::String::fromUTF8 (data, size)))->getOutlineAsPath();
    const auto bounds = path.getBounds();
    // Against the 255.94 x 53.4 box the mark must be over 240 wide and 40 high, and may pass the
    // right and bottom edges by no more than 0.01, which allows for float rounding.
    EXPECT_GT (bounds.getWidth(), 240.0f);
    EXPECT_LE (bounds.getRight(), 255.94f + 0.01f);
    EXPECT_GT (bounds.getHeight(), 40.0f);
    EXPECT_LE (bounds.getBottom(), 53.4f + 0.01f);
}
