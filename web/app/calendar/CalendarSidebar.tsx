// The calendar's side panel: today and the next eight days of the year that carry dates.
import { Link, useSearchParams } from 'react-router';
import { failedRead, ReadFailed } from '../api/read-failed';
import { cn } from '../kit/cn';
import { SidebarMenu, SidebarMenuButton, SidebarMenuItem, SidebarMenuSkeleton } from '../kit/sidebar/sidebar-menu';
import { AreaSidebarFrame } from '../shell/AreaSidebarFrame';
import { jalaliDayMonth, jalaliKey, parseJalaliKey, partsOf } from './jalali';
import { calendarMessages as text } from './messages';
import { upcomingDays } from './month-entries';
import { useYearEntries } from './use-calendar-data';

export default function CalendarSidebar() {
  const [params] = useSearchParams();
  const today = new Date();
  const todayKey = jalaliKey(today);
  const current = params.get('date');
  const { events, personal } = useYearEntries(String(partsOf(today).year));
  const loading = events.isPending || personal.isPending;
  const failed = failedRead(events, personal);
  const days = upcomingDays(events.data?.items ?? [], personal.data?.items ?? [], partsOf(today));
  return (
    <AreaSidebarFrame
      stickyHeader={
        <div className="flex flex-col gap-2 p-2">
          <h2 className="px-2 pt-1 font-bold">{text.sidebarTitle}</h2>
          <SidebarMenu>
            <SidebarMenuItem>
              <SidebarMenuButton asChild isActive={!current || current === todayKey}>
                <Link to="/panel/calendar">
                  {text.todayPrefix}
                  {jalaliDayMonth(today)}
                </Link>
              </SidebarMenuButton>
            </SidebarMenuItem>
          </SidebarMenu>
        </div>
      }
    >
      <SidebarMenu className="p-2">
        {loading ? (
          Array.from({ length: 4 }, (_, index) => (
            <SidebarMenuItem key={index}>
              <SidebarMenuSkeleton />
            </SidebarMenuItem>
          ))
        ) : failed ? (
          <SidebarMenuItem>
            <ReadFailed read={failed} title={text.eventsFailed} className="w-auto" />
          </SidebarMenuItem>
        ) : days.length === 0 ? (
          <SidebarMenuItem>
            <SidebarMenuButton disabled>{text.nothingAhead}</SidebarMenuButton>
          </SidebarMenuItem>
        ) : (
          days.map((day) => (
            <SidebarMenuItem key={day.jalaliDate}>
              <SidebarMenuButton asChild isActive={current === day.jalaliDate} className="h-auto flex-col items-start gap-0.5 py-2">
                <Link to={`/panel/calendar?date=${day.jalaliDate}`}>
                  <span className={cn('font-bold', day.isHoliday && 'text-destructive')}>{jalaliDayMonth(parseJalaliKey(day.jalaliDate) ?? today)}</span>
                  {day.titles.map((entry, index) => (
                    <span key={index} className={cn('text-xs text-muted-foreground', entry.isHoliday && 'text-destructive')}>
                      {entry.title}
                    </span>
                  ))}
                </Link>
              </SidebarMenuButton>
            </SidebarMenuItem>
          ))
        )}
      </SidebarMenu>
    </AreaSidebarFrame>
  );
}
