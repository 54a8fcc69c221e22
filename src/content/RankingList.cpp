#include "content/RankingList.h"

#include "battle/RankingManager.h"
#include "platform/ui/Widgets.h"

namespace content {

using namespace platform;
using namespace platform::ui;
using namespace Quavel;

namespace {

constexpr vec2 kRowSize{440, 92};
constexpr float kRowStep = 104;  // canvas units from one row's top to the next
constexpr float kTop = -300;     // first row's top, from the top of the screen
constexpr float kRight = -24;    // rows' right edge, from the right of the screen
constexpr vec4 kRowColor{0.11f, 0.14f, 0.22f, 0.82f};

// One row: the node is the resting place, its child "Bg" the part that slides.
const Template& RowTemplate() {
    static const Template t{"RankRow", [](Node& row) {
        row.layer = kUILayer;
        auto* rt = row.AddComponent<RectTransform>();
        rt->Apply({{1, 1}, {1, 1}, {1, 1}, {kRight, kTop}, kRowSize});
        // The resting place of the background: an empty rectangle where it sits.
        Node* home = CreateUINode(&row, "PlaceHolder", RectDef::Stretch());
        Image* bg = CreatePanel(&row, "Bg", RectDef::Stretch(), kRowColor);
        bg->shadowBlur = 10;
        Node* badge = CreateUINode(&bg->node(), "Badge", RectDef::At({0, 0.5f}, {68, 68}, {46, 0}));
        Image* disc = CreateImage(badge, "Disc", RectDef::Stretch(), Sprite::Circle(),
                                  {1.f, 0.74f, 0.2f, 1.f});
        Text* rank = CreateText(badge, "Rank", RectDef::Stretch(), "1", 40.f, {0.15f, 0.12f, 0.08f, 1});
        rank->fontStyle = FontStyle::Bold;
        Node* death = CreateUINode(&bg->node(), "Death", RectDef::At({0, 0.5f}, {68, 68}, {46, 0}));
        CreateImage(death, "Disc", RectDef::Stretch(), Sprite::Circle(), {0.78f, 0.16f, 0.14f, 1.f});
        Text* skull = CreateText(death, "Icon", RectDef::Stretch(), "\u2620", 50.f);
        skull->outlineWidth = 0;
        death->SetActive(false);
        Text* name = CreateText(&bg->node(), "Name", {{0, 0}, {1, 1}, {0, 0.5f}, {100, 0}, {-116, -8}},
                                "", 44.f, Theme::Default().text, TextAnchor::MiddleLeft);
        name->fontStyle = FontStyle::Bold;
        name->wrap = false;
        name->bestFit = true;
        name->minSize = 24.f;
        name->outlineWidth = 4.f;
        name->outlineColor = {0, 0, 0, 0.6f};
        auto* item = row.AddComponent<RankItem>();
        item->placeHolder = home;
        item->bgImg = bg;
        item->textName = name;
        item->textRank = rank;
        item->iconDeath = death;
        item->originalColor = bg->color;
        (void)disc;
    }};
    return t;
}

}  // namespace

RankingManager* BuildRankingList(Node& parent, int rows) {
    Scene& s = parent.scene();
    Node* list = CreateUINode(&parent, "Ranking", RectDef::Stretch());
    list->SetActive(false);  // the manager starts once its rows are there
    auto* manager = list->AddComponent<RankingManager>();
    manager->rowTemplate = RowTemplate();
    manager->rowParent = list;
    manager->rowStep = {0, -kRowStep};
    for (int i = 0; i < rows; ++i) {
        Node* row = s.Instantiate(RowTemplate(), list);
        row->name = "Rank" + std::to_string(i + 1);
        row->GetComponent<RectTransform>()->SetAnchoredPosition({kRight, kTop - kRowStep * float(i)});
        auto* item = row->GetComponent<RankItem>();
        if (item->textRank) item->textRank->text = std::to_string(i + 1);
        manager->itemRankList.push_back(item);
    }
    list->SetActive(true);
    return manager;
}

}  // namespace content
