#pragma once

/** The spectrum analyser's size-dependent layout: control row, plot margins and fonts, from
    the component's width and height. Pure. */
struct FftLayoutMetrics
{
    float uiScale = 1.0f;
    float rowScale = 1.0f;
    float buttonFontHeight = 11.0f;
    float labelFontHeight = 9.5f;
    int topMargin = 6;
    int rowHeight = 22;
    int buttonGap = 6;
    int innerMargin = 8;
    int headerGap = 10;
    int plotLeft = 50;
    int plotRight = 50;
    int plotBottom = 30;
    int plotTop = 38;
    int wideButtonWidth = 44;
    int narrowButtonWidth = 22;
    float cornerRadius = 4.0f;

    static FftLayoutMetrics forSize (int width, int height);
};
