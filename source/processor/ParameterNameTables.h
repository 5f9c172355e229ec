#pragma once

#include <map>
#include <string>
#include <vector>

/** One row of the preset-group table: what a partial preset of that group stores. */
struct PresetGroupInfo
{
    std::string name;
    std::string description;
    int typeCode = 0;
    std::vector<std::string> parameterIds;
    int familyCode = 0;
};

/** Program-wide parameter-id groups, the full-state id list and the preset-group table.
    Built once when the library loads; read-only afterwards, from any thread. */
namespace ParameterNameTables
{
using IdList = std::vector<std::string>;

extern const IdList ysraPass1L1Ids;
extern const IdList ysraPass1L2Ids;
extern const IdList simpleL1Ids;
extern const IdList simpleL2Ids;
extern const IdList standardL1Ids;
extern const IdList standardL2Ids;
extern const IdList enhancedL1Ids;
extern const IdList enhancedL2Ids;

extern const IdList globalColumnIds;
extern const IdList multibandColumnIds;
extern const IdList softColumnIds;
extern const IdList softLegacyIds;
extern const IdList softMvp2Ids;
extern const IdList safetyColumnIds;
extern const IdList meterContainerIds;
extern const IdList driveReductionIds;
extern const IdList adaptiveInputIds;

// Groups of features this product does not have; their ids match no parameter.
extern const IdList postDspEqIds;
extern const IdList crossfeedIds;
extern const IdList macroPresetIds;

/** The ids a full-state preset stores: sorted, each once. */
extern const IdList fullStateIds;

/** The ids of the groups one after another, order and duplicates kept. */
IdList concatIdGroups (std::initializer_list<const IdList*> groups);

/** The preset-group table, keyed by upper-case group id. */
extern const std::map<std::string, PresetGroupInfo> StateChunkCatalogue;

/** A copy of the row for a group id, looked up in upper case ("simple_l1" finds SIMPLE_L1);
    an unknown id, aliases such as "global" included, yields the "FULL_STATE" row. */
PresetGroupInfo getPresetGroup (const std::string& groupId);
} // namespace ParameterNameTables
