// The command of CommandFixture with a cavalry brigade added, a rider on its
// way from the courier unit, and the callback table built: a unit of every
// class that the AI callbacks tell apart.
#pragma once

#include "game/app/shared/GameApp.h"
#include "game/units/AiCallbackTable.h"
#include "game/units/CArty.h"
#include "game/units/CCav.h"
#include "game/units/CCavOff.h"
#include "game/units/Couriers.h"
#include "tests/game/battle/CommandFixture.h"

#include <memory>
#include <sstream>

namespace unittest {

// Builds one battle in which a callback can be tried on a unit of each class, and turns that
// battle into text so that two states can be compared. SetUp lays out the chain of command, hangs
// a rider with two orders on the courier unit and fills the table. A test then takes a unit from
// Subjects, keeps a Snapshot, makes its call through table and compares a second Snapshot; equal
// texts mean that none of the written fields changed.
class AiEntriesFixture : public CommandFixture {
protected:
    void SetUp() override {
        // Calls BattleFixture directly and passes over CommandFixture, because the chain is built
        // below from the rows with cavalry.
        BattleFixture::SetUp();
        MapSize = 8000;
        CurrentGameTime = 7200;
        BuildChain(CommandRowsWithCavalry());
        auto* couriers = dynamic_cast<CSoldCour*>(Named("RIDER"));
        // A fatal failure here ends SetUp, and the test body is then not run, so tests can use
        // rider without checking it.
        ASSERT_NE(couriers, nullptr);
        couriers->m_couriers.push_back(std::make_unique<CSoldCour1>(couriers->m_id));
        // The courier unit owns the rider; this pointer holds only as long as his entry stays in
        // m_couriers.
        rider = couriers->m_couriers.back().get();
        // The list and the count are set to the same 2, which makes 0 and 1 the valid order
        // indices and 2 the first one outside.
        rider->m_orders.assign(2, FreshGameCommand());
        rider->m_orderCount = 2;
        rider->m_recipientId = Named("B1")->m_id;
        BuildAiCallbackTable(table);
    }

    // Every class the callbacks tell apart, by name.
    struct Subject {
        const char* name;
        CUnit* unit;
    };
    std::vector<Subject> Subjects() const {
        // The order is part of the contract: the kind matrix test numbers its classes by position
        // here, from null at 0 to the side at 13, and compares those numbers by size. A new class
        // must go into both lists at the same place.
        return {{"null", nullptr},
                {"regiment", Named("B1R1")},
                {"battery", Named("GUNS")},
                {"cavalry", Named("HORSE")},
                {"wagon", Named("WAGON")},
                {"courier unit", Named("RIDER")},
                {"rider", rider},
                {"brigade", Named("B1")},
                {"artillery commander", Named("ARTY")},
                {"cavalry commander", Named("CAVHQ")},
                {"division", Named("DIV")},
                {"corps", Named("CORPS")},
                {"army", Named("ARMY")},
                {"side", Named("SIDE")}};
    }

    static void Write(std::ostringstream& out, const CUnit& u) {
        // The braces turn the small state and flag fields into int, so they print as numbers and
        // not as characters.
        out << u.m_id << ':' << int{u.m_state} << ',' << int{u.m_unitFlags} << ',' << u.m_flags
            << ',' << u.m_menNow << ',' << u.m_ammo << ',' << u.m_targetUnitId << ','
            << u.m_followUnit << ',' << u.m_meleeTarget << ',' << u.m_guardMode << ','
            << u.m_guardTarget.x.raw << ',' << u.m_guardTarget.y.raw << ',' << u.m_aiValue << ','
            << u.m_lastShockTime << ',' << u.m_engaged << u.m_wasEngaged << ',' << u.m_moraleLevel
            << ',' << u.m_moraleLevelPrev << ',' << u.m_waypoints.size() << ','
            << u.m_destination.position.x.raw << ',' << u.m_destination.position.y.raw << ','
            << u.m_destination.facing.x.raw << ',' << u.m_enemiesSeen.entries.size() << ','
            << u.m_targets.cursor << ',' << u.m_enemiesSeen.cursor << ',' << u.m_friendsNear.cursor
            << ',' << u.m_takeCommand << u.m_hidden << u.m_outOfPlay;
        for (int16_t level : u.m_attrLevel)
            out << ',' << level;
        for (int16_t value : u.m_attrValue)
            out << ',' << value;
        for (const ManRecord& man : u.m_men)
            out << ',' << man.pose.position.x.raw << '/' << man.pose.facing.y.raw;
        // Fields that exist in one class only are added through a cast, which gives null and
        // writes nothing for other units.
        if (const auto* battery = dynamic_cast<const CArty*>(&u))
            out << ",arty" << battery->m_munition << battery->m_limberState
                << battery->m_fixedMunition;
        if (const auto* cavalry = dynamic_cast<const CCav*>(&u))
            out << ",cav" << cavalry->m_mounted << '/' << cavalry->m_remountTime;
        if (const auto* r = dynamic_cast<const CSoldCour1*>(&u))
            out << ",rider" << r->m_recipientId << '/' << r->m_orderKind << '/'
                << r->m_courierStatus << '/' << r->m_orderCount << '/' << r->m_orders.size() << '/'
                << r->m_messageText;
        out << '\n';
    }
    // What a callback could change: every unit's working fields, the rider's
    // and the queued commands.
    std::string Snapshot() const {
        std::ostringstream out;
        for (const CUnit* unit : TheUnitList.roster)
            Write(out, *unit);
        // The rider is held by the courier unit and is written on his own, after the roster.
        Write(out, *rider);
        out << "queued " << App.commandQueue.Records().size();
        return out.str();
    }

    CSoldCour1* rider = nullptr;
    AiCallbackTable table;
};

} // namespace unittest
